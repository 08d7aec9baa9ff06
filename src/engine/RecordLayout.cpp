/*
 * Converts between text record lines and the register's packed record bytes, driven by a field
 * list. MatchFieldList turns a list such as "A(1U04)B" into FieldItems, taking groups without
 * inline items from the table's description, and sums each group's byte size. ParseRecordLine
 * encodes each comma-separated field with EncodeItem; FormatRecordLine decodes the bytes back with
 * DecodeItem. Each item's one-letter type fixes both its text width and its byte size. An optional
 * block number leads each line, and a five-digit record number follows it when group A is absent.
 */
#include "engine/RecordLayout.h"

#include <algorithm>

namespace zelny {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Only upper-case hex digits count; lower case returns -1.
int hexValue(char c) {
    if (isDigit(c)) return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// P/2, R/3 and V/4 pair 2, 3 and 4 decimals, the letter unsigned and the digit signed; X has 6
// decimals and is unsigned only.
int decimalsOf(char type) {
    switch (type) {
    case 'P':
    case '2':
        return 2;
    case 'R':
    case '3':
        return 3;
    case 'V':
    case '4':
        return 4;
    case 'X':
        return 6;
    default:
        return 0;
    }
}

bool isUnsignedFixed(char type) {
    return type == 'P' || type == 'R' || type == 'V' || type == 'X';
}
bool isSignedFixed(char type) {
    return type == '2' || type == '3' || type == '4';
}

// Byte size of an item, or -1 when the type is unknown or the width does not
// suit it. D items carry "nm" (bytes, digits) in place of a width.
int itemBytes(char type, int width, int& digits) {
    const int d = decimalsOf(type);
    switch (type) {
    case 'H':
    case 'U':
        // Two text characters per byte: width 04 gives 2 bytes; odd widths do not fit.
        return width > 0 && width % 2 == 0 ? width / 2 : -1;
    case 'S':
        // The first column is the sign place, so w columns hold w-1 digits plus a sign nibble, w/2
        // bytes.
        return width >= 2 && width % 2 == 0 ? width / 2 : -1;
    case 'B':
        return width > 0 && width % 8 == 0 ? width / 8 : -1;
    case 'A':
        return width > 0 ? width : -1;
    case 'E':
        return 0;
    case 'P':
    case 'R':
    case 'V':
    case 'X':
        // w columns are w-1 digits and a point, packed two per byte; at least d+2 columns leave
        // one integer digit. Example P09: 8 digits, 4 bytes.
        return width % 2 == 1 && width >= d + 2 ? (width - 1) / 2 : -1;
    case '2':
    case '3':
    case '4':
        // The sign place comes first: w-2 digits plus the sign nibble make w-1 nibbles. Example
        // 207: 5 digits and a sign, 3 bytes.
        return width % 2 == 1 && width >= d + 3 ? (width - 1) / 2 : -1;
    case 'D': {
        // The two digits are byte count and digit count: D35 is 3 bytes shown as at most 5 decimal
        // digits, and that digit count becomes the item's text width.
        const int n = width / 10;
        digits = width % 10;
        return n >= 1 && n <= 4 && digits >= 1 ? n : -1;
    }
    default:
        return -1;
    }
}

std::string packNibbles(const std::string& nibbles) {
    std::string bytes;
    // High nibble first; an odd trailing nibble is dropped.
    for (std::size_t i = 0; i + 1 < nibbles.size(); i += 2)
        bytes += static_cast<char>((nibbles[i] << 4) | nibbles[i + 1]);
    return bytes;
}

std::string unpackNibbles(std::string_view bytes) {
    std::string nibbles;
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        nibbles += static_cast<char>(b >> 4);
        nibbles += static_cast<char>(b & 0x0F);
    }
    return nibbles;
}

// Digits as nibble values, or nullopt when one is not a digit.
std::optional<std::string> digitNibbles(std::string_view text) {
    std::string nibbles;
    for (char c : text) {
        if (!isDigit(c)) return std::nullopt;
        nibbles += static_cast<char>(c - '0');
    }
    return nibbles;
}

// Leading blanks as zeros; at least the last character must be a digit.
std::optional<std::string> blankPadded(std::string_view text) {
    std::string digits(text);
    for (char& c : digits) {
        if (c != ' ') break;
        c = '0';
    }
    // text.back() is the unchanged last character, so an empty, all-blank or blank-ending field is
    // refused; other non-digits are left for digitNibbles.
    if (digits.empty() || text.back() == ' ') return std::nullopt;
    return digits;
}

// Unsigned fixed point: the integer part (leading blanks allowed, its last
// place a digit), "." (or ",") and the decimals.
std::optional<std::string> encodeUnsignedFixed(std::string_view text, int decimals) {
    // The point sits decimals+1 places from the end. Example P09 "  1234.56": point at 6, integer
    // "001234", nibbles 0,0,1,2,3,4,5,6, bytes 00 12 34 56.
    const std::size_t point = text.size() - decimals - 1;
    if (text[point] != '.' && text[point] != ',') return std::nullopt;
    const auto whole = blankPadded(text.substr(0, point));
    const auto digits = whole ? digitNibbles(*whole + std::string(text.substr(point + 1))) : std::nullopt;
    return digits ? std::optional(packNibbles(*digits)) : std::nullopt;
}

// Signed numbers: the first column is the sign place. Leading blanks are
// zeros; the first non-blank may be a sign ("+" "0" "-" "o" "u"); a digit 1 to
// 9 in the sign place does not fit.
std::optional<std::string> encodeSigned(std::string_view text, int decimals, bool withPoint) {
    // Example 207 " -12.50": sign '-', digits "01250", nibbles 0,1,2,5,0,D, bytes 01 25 0D.
    std::string t(text);
    const std::size_t first = t.find_first_not_of(' ');
    // An all-blank field is refused, and so is a digit 1-9 in the first column, since that column
    // is dropped from the digits.
    if (first == std::string::npos || (isDigit(t[0]) && t[0] != '0')) return std::nullopt;
    // The place before the point holds a digit, not the sign.
    if (withPoint && !isDigit(t[t.size() - decimals - 2])) return std::nullopt;
    char sign = 0;
    switch (t[first]) {
    case '-':
        sign = 0x0D;
        break;
    case 'o':
        sign = 0x0A;
        break;
    case 'u':
        sign = 0x0B;
        break;
    default:
        break;
    }
    // The sign mark becomes a leading zero; '+' and '0' leave the sign nibble at 0.
    if (std::string_view("+0-ou").find(t[first]) != std::string_view::npos) t[first] = '0';
    std::fill(t.begin(), t.begin() + static_cast<std::ptrdiff_t>(first), '0');
    std::string digits = t.substr(1);
    if (withPoint) {
        const std::size_t point = digits.size() - decimals - 1;
        if (digits[point] != '.' && digits[point] != ',') return std::nullopt;
        digits.erase(point, 1);
    }
    auto nibbles = digitNibbles(digits);
    if (!nibbles) return std::nullopt;
    *nibbles += sign;
    return packNibbles(*nibbles);
}

std::string rightAligned(const std::string& text, int width) {
    return std::string(static_cast<std::size_t>(std::max(0, width - static_cast<int>(text.size()))), ' ') +
           text;
}

// Nibble digits as text without leading zeros (at least keep), or nullopt
// when a nibble is not a digit.
std::optional<std::string> nibbleDigits(std::string_view nibbles, std::size_t keep) {
    std::string text;
    for (char n : nibbles) {
        // Nibbles A-F are not decimal digits, so such packed data is refused.
        if (n > 9) return std::nullopt;
        text += static_cast<char>('0' + n);
    }
    // Drops leading zeros but keeps at least keep digits: "0070" with keep 1 gives "70", "0000"
    // gives "0"; with keep equal to the length nothing is dropped.
    const std::size_t strip =
        std::min(text.find_first_not_of('0'), text.size() - std::min(keep, text.size()));
    return text.substr(strip);
}

// Fixed point text from digit nibbles: leading zeros dropped, at least one
// digit before the point.
std::optional<std::string> fixedText(std::string_view nibbles, int decimals) {
    // Example: nibbles 0,0,1,2,3,4,5,6 with 2 decimals give "1234.56"; all zeros give "0.00".
    const std::size_t whole = nibbles.size() - decimals;
    const auto integer = nibbleDigits(nibbles.substr(0, whole), 1);
    const auto fraction = nibbleDigits(nibbles.substr(whole), decimals);
    if (!integer || !fraction) return std::nullopt;
    return decimals > 0 ? *integer + "." + *fraction : *integer;
}

// Sign nibble 0 shows as a blank, so a '+' written in gets a blank back; the other marks are the
// ones encodeSigned accepts.
std::optional<char> signCharacter(char nibble) {
    switch (nibble) {
    case 0x0:
        return ' ';
    case 0xD:
        return '-';
    case 0xA:
        return 'o';
    case 0xB:
        return 'u';
    default:
        return std::nullopt;
    }
}

std::optional<std::uint32_t> blankPaddedNumber(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    // An all-blank field is refused, as is any non-digit after the leading blanks.
    if (first == std::string_view::npos) return std::nullopt;
    std::uint32_t value = 0;
    for (char c : text.substr(first)) {
        if (!isDigit(c)) return std::nullopt;
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
    }
    return value;
}

} // namespace

int LetterOrder(char letter) {
    // 'A'..'Z' give 0..25 and 'a'..'v' give 26..47; anything else gives -1.
    if (letter >= 'A' && letter <= 'Z') return letter - 'A';
    if (letter >= 'a' && letter <= 'v') return letter - 'a' + 26;
    return -1;
}

std::string_view RecordDescription(std::uint32_t table) {
    switch (table) {
    case 0x01:
        return "A(1U02)B(1H021U021H02)D(1P09)E(1A16)I(12131309)J(12131309)";
    case 0x11:
        return "A(1U04)B(1U021H02)D(1P09)E(1A16)I(12131309)";
    case 0x19:
        return "A(1U04)B(2H02)D(1P09)I(12131309)J(12131309)";
    // Other tables get an empty description, so only groups given inline can match.
    default:
        return {};
    }
}

std::optional<FieldList> MatchFieldList(std::string_view fieldList, std::string_view description) {
    FieldList list;
    auto takeWidth = [&list](std::string_view& text) {
        // A leading digit 0-3 on either string sets the block number width; the field list's, read
        // second, wins.
        if (!text.empty() && text.front() >= '0' && text.front() <= '3') {
            list.blockWidth = text.front() - '0';
            text.remove_prefix(1);
        }
    };
    takeWidth(description);
    takeWidth(fieldList);

    // Reads the items of a group from "(…)"; returns false on a bad item or
    // a missing ")".
    auto takeItems = [&list](char letter, std::string_view& text) {
        if (text.empty() || text.front() != '(') return false;
        text.remove_prefix(1);
        bool any = false;
        while (!text.empty() && text.front() != ')') {
            if (text.size() < 4) return false;
            // The count is one upper-case hex digit 1-F; anything else gives 0 and rejects the
            // item.
            const int count = [](char c) {
                if (isDigit(c)) return c - '0';
                return c >= 'A' && c <= 'F' ? c - 'A' + 10 : 0;
            }(text[0]);
            const char type = text[1];
            if (count == 0 || !isDigit(text[2]) || !isDigit(text[3])) return false;
            const int width = (text[2] - '0') * 10 + (text[3] - '0');
            int digits = 0;
            const int bytes = itemBytes(type, width, digits);
            if (bytes < 0) return false;
            const FieldItem item{letter, type, type == 'D' ? digits : width, bytes, digits};
            list.groupSizes[LetterOrder(letter)] += count * bytes;
            // Each of the count copies is its own item, so "3U04" yields three U items of 2 bytes
            // and adds 6 to the group.
            list.items.insert(list.items.end(), count, item);
            text.remove_prefix(4);
            any = true;
        }
        // A group must hold at least one item and end with ')'.
        if (text.empty() || !any) return false;
        text.remove_prefix(1);
        return true;
    };

    // Letters must not go back in order; a repeated letter passes and adds to its group's size.
    int previous = -1;
    bool hasA = false;
    while (!fieldList.empty()) {
        const char letter = fieldList.front();
        const int order = LetterOrder(letter);
        // The block header and the field mask describe the letters A to P only.
        if (order < previous || order < 0 || order >= kHeaderGroups) return std::nullopt;
        previous = order;
        hasA = hasA || order == 0;
        fieldList.remove_prefix(1);
        // A group may carry its items inline; otherwise the bare letter takes its group from the
        // description.
        if (!fieldList.empty() && fieldList.front() == '(') {
            if (!takeItems(letter, fieldList)) return std::nullopt;
            continue;
        }
        std::string_view rest = description;
        bool found = false;
        while (!rest.empty() && !found) {
            const char groupLetter = rest.front();
            rest.remove_prefix(1);
            if (groupLetter == letter) {
                if (!takeItems(letter, rest)) return std::nullopt;
                found = true;
            } else {
                // Skips another group of the description by jumping past its ')'.
                const std::size_t close = rest.find(')');
                if (close == std::string_view::npos) return std::nullopt;
                rest.remove_prefix(close + 1);
            }
        }
        if (!found) return std::nullopt;
    }
    for (int g = 0; g < kHeaderGroups; ++g)
        list.recordSize += list.groupSizes[g];
    // A list that describes no bytes is refused.
    if (list.recordSize <= 0) return std::nullopt;
    // Without group A, each line carries a record number.
    list.numbered = !hasA;
    return list;
}

std::optional<std::string> EncodeItem(const FieldItem& item, std::string_view text) {
    // The field text must be exactly the item's width; for D that is the digit count.
    if (static_cast<int>(text.size()) != item.width) return std::nullopt;
    switch (item.type) {
    // Two hex digits per byte: "0A1F" gives 0A 1F.
    case 'H': {
        std::string bytes;
        for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
            const int high = hexValue(text[i]), low = hexValue(text[i + 1]);
            if (high < 0 || low < 0) return std::nullopt;
            bytes += static_cast<char>(high << 4 | low);
        }
        return bytes;
    }
    case 'B': {
        std::string bytes;
        // Eight 0/1 characters per byte, most significant first: "00000101" gives 05.
        for (std::size_t i = 0; i < text.size(); i += 8) {
            unsigned value = 0;
            for (char c : text.substr(i, 8)) {
                if (c != '0' && c != '1') return std::nullopt;
                value = value << 1 | static_cast<unsigned>(c - '0');
            }
            bytes += static_cast<char>(value);
        }
        return bytes;
    }
    case 'A':
        return std::string(text);
    case 'E':
        return std::string();
    case 'U': {
        const auto digits = blankPadded(text);
        const auto nibbles = digits ? digitNibbles(*digits) : std::nullopt;
        return nibbles ? std::optional(packNibbles(*nibbles)) : std::nullopt;
    }
    case 'S':
        return encodeSigned(text, 0, false);
    case 'D': {
        const auto value = blankPaddedNumber(text);
        // A value that does not fit the bytes is refused: with 2 bytes, 70000 >> 16 is 1.
        if (!value || (item.bytes < 4 && *value >> (8 * item.bytes) != 0)) return std::nullopt;
        std::string bytes;
        // Big-endian: highest byte first.
        for (int i = item.bytes - 1; i >= 0; --i)
            bytes += static_cast<char>((*value >> (8 * i)) & 0xFF);
        return bytes;
    }
    default:
        if (isUnsignedFixed(item.type)) return encodeUnsignedFixed(text, decimalsOf(item.type));
        if (isSignedFixed(item.type)) return encodeSigned(text, decimalsOf(item.type), true);
        return std::nullopt;
    }
}

std::optional<std::string> DecodeItem(const FieldItem& item, std::string_view bytes) {
    // The byte count must match the item, so each field takes exactly its share of the record.
    if (static_cast<int>(bytes.size()) != item.bytes) return std::nullopt;
    switch (item.type) {
    case 'H': {
        std::string text;
        for (char c : bytes) {
            const auto b = static_cast<unsigned char>(c);
            text += kHex[b >> 4];
            text += kHex[b & 0x0F];
        }
        return text;
    }
    case 'B': {
        std::string text;
        for (char c : bytes)
            for (int bit = 7; bit >= 0; --bit)
                text += (static_cast<unsigned char>(c) >> bit & 1) ? '1' : '0';
        return text;
    }
    case 'A': {
        // A control character would break the line apart in the file.
        std::string text(bytes);
        for (char& c : text)
            if (static_cast<unsigned char>(c) < 0x20) c = ' ';
        return text;
    }
    case 'E':
        // E takes no bytes and shows as blanks across its width.
        return std::string(static_cast<std::size_t>(item.width), ' ');
    case 'U': {
        const auto digits = nibbleDigits(unpackNibbles(bytes), 1);
        return digits ? std::optional(rightAligned(*digits, item.width)) : std::nullopt;
    }
    case 'D': {
        std::uint32_t value = 0;
        for (char c : bytes)
            value = value << 8 | static_cast<unsigned char>(c);
        const std::string digits = std::to_string(value);
        // A value with more digits than the item allows is refused, so the text never exceeds its
        // width.
        if (static_cast<int>(digits.size()) > item.digits) return std::nullopt;
        return rightAligned(digits, item.width);
    }
    default:
        break;
    }
    const std::string nibbles = unpackNibbles(bytes);
    if (isUnsignedFixed(item.type)) {
        const auto text = fixedText(nibbles, decimalsOf(item.type));
        return text ? std::optional(rightAligned(*text, item.width)) : std::nullopt;
    }
    if (item.type == 'S' || isSignedFixed(item.type)) {
        // The last nibble is the sign and the rest are digits. Example 207, bytes 01 25 0D: sign
        // '-', digits "12.50", shown as " -12.50".
        const auto sign = signCharacter(nibbles.back());
        const auto text =
            fixedText(std::string_view(nibbles).substr(0, nibbles.size() - 1), decimalsOf(item.type));
        if (!sign || !text) return std::nullopt;
        return rightAligned(*sign + *text, item.width);
    }
    return std::nullopt;
}

std::optional<std::uint32_t> LineBlockNumber(const FieldList& list, std::string_view line) {
    // With no block column, every line belongs to block 1.
    if (list.blockWidth == 0) return 1;
    if (line.size() < static_cast<std::size_t>(list.blockWidth)) return std::nullopt;
    return blankPaddedNumber(line.substr(0, list.blockWidth));
}

std::optional<std::uint32_t> LineRecordNumber(const FieldList& list, std::string_view line) {
    // The record number follows the block column and its comma and is five characters wide.
    const std::size_t pos = list.blockWidth > 0 ? list.blockWidth + 1 : 0;
    if (!list.numbered || line.size() < pos + 5) return std::nullopt;
    return blankPaddedNumber(line.substr(pos, 5));
}

std::optional<LineRecord> ParseRecordLine(const FieldList& list, std::string_view line) {
    LineRecord record;
    const auto block = LineBlockNumber(list, line);
    if (!block) return std::nullopt;
    record.block = *block;
    std::size_t pos = list.blockWidth > 0 ? list.blockWidth + 1 : 0;
    if (list.numbered) {
        const auto number = LineRecordNumber(list, line);
        if (!number) return std::nullopt;
        record.number = *number;
        // Five digits plus the comma.
        pos += 6;
    }
    for (const FieldItem& item : list.items) {
        if (line.size() < pos + item.width) return std::nullopt;
        const auto bytes = EncodeItem(item, line.substr(pos, item.width));
        if (!bytes) return std::nullopt;
        record.bytes += *bytes;
        // Moves past the field and the separator after it.
        pos += item.width + 1;
    }
    return record;
}

std::optional<std::string> FormatRecordLine(const FieldList& list, const LineRecord& record) {
    std::string line;
    if (list.blockWidth > 0) {
        const std::string block = std::to_string(record.block);
        // A block number wider than its column is refused.
        if (static_cast<int>(block.size()) > list.blockWidth) return std::nullopt;
        line += rightAligned(block, list.blockWidth) + ",";
    }
    if (list.numbered) {
        const std::string number = std::to_string(record.number);
        if (number.size() > 5) return std::nullopt;
        // Record numbers are zero-padded to five digits, unlike the blank-padded block and fields.
        line += std::string(5 - number.size(), '0') + number + ",";
    }
    std::size_t pos = 0;
    for (const FieldItem& item : list.items) {
        if (record.bytes.size() < pos + item.bytes) return std::nullopt;
        const auto text = DecodeItem(item, std::string_view(record.bytes).substr(pos, item.bytes));
        if (!text) return std::nullopt;
        // Every field, the last one included, is followed by a comma.
        line += *text + ",";
        pos += item.bytes;
    }
    // Bytes left over after the last item refuse the line.
    if (pos != record.bytes.size()) return std::nullopt;
    return line;
}

} // namespace zelny
