/*
 * Reads and writes a settings file made of bracketed groups and key=value lines. read() keeps each
 * value's raw text, cut at an unquoted ";" and trimmed. value() decodes it on demand into text, a
 * list or an "@" typed value, and setText() stores text through encode(), which writes the quotes
 * and escapes that decode() expects. A group name may occur more than once, so every lookup scans
 * all groups. write() builds the whole text first and puts it in place through a temporary file.
 */
#include "app/IniFile.h"

#include "common/Cp1250.h"
#include "common/Errors.h"
#include "common/Format.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace zelny {

namespace fs = std::filesystem;

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t';
}

// Strips only spaces and tabs; \r and \n never get here, since read() splits lines on them.
std::string trimmed(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && isSpace(s[b]))
        ++b;
    while (e > b && isSpace(s[e - 1]))
        --e;
    return std::string(s.substr(b, e - b));
}

// Returns -1 for any non-hex character. decode() uses this to end a \x run, and encode() to tell
// whether a character would extend one.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The text of a line up to a ";" comment that stands outside quotes.
std::string_view withoutComment(std::string_view line) {
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        // A backslash hides the next character, so \" does not toggle quoting and \; does not
        // start a comment.
        if (c == '\\') {
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ';' && !quoted) {
            return line.substr(0, i);
        }
    }
    return line;
}

// A stored value: quotes keep ",", ";" and spaces; outside quotes a ","
// separates the items of a list; backslash escapes as in C, "\xHHHH" a
// character by its code.
IniValue decode(std::string_view raw) {
    std::vector<std::string> items;
    std::string current;
    std::string pendingSpace; // spaces outside quotes, kept only between other characters
    bool quoted = false;
    bool started = false;
    // Flushes pending spaces only once more text follows. Spaces before the first piece, and
    // spaces still pending at the end of an item, are dropped: "x ,y" gives "x" and "y".
    auto put = [&](const std::string& s) {
        if (started) current += pendingSpace;
        pendingSpace.clear();
        current += s;
        started = true;
    };
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == '"') {
            // A quote starts the value even with nothing inside it, and closing a quote flushes
            // the spaces before it: a "b" gives "a b".
            quoted = !quoted;
            if (!started) started = true;
            else current += pendingSpace, pendingSpace.clear();
        } else if (c == '\\' && i + 1 < raw.size()) {
            const char e = raw[++i];
            switch (e) {
            case 'a': put("\a"); break;
            case 'b': put("\b"); break;
            case 'f': put("\f"); break;
            case 'n': put("\n"); break;
            case 'r': put("\r"); break;
            case 't': put("\t"); break;
            case 'v': put("\v"); break;
            case 'x': {
                unsigned code = 0;
                while (i + 1 < raw.size() && hexDigit(raw[i + 1]) >= 0)
                    code = ((code << 4) | static_cast<unsigned>(hexDigit(raw[++i]))) & 0xFFFF;
                std::string s;
                appendUtf8(s, code);
                put(s);
                break;
            }
            case '0': case '1': case '2': case '3': case '4': case '5': case '6': case '7': {
                // Octal works the same way, starting from the digit already read: \101 gives 65.
                unsigned code = static_cast<unsigned>(e - '0');
                while (i + 1 < raw.size() && raw[i + 1] >= '0' && raw[i + 1] <= '7')
                    code = ((code << 3) | static_cast<unsigned>(raw[++i] - '0')) & 0xFFFF;
                std::string s;
                appendUtf8(s, code);
                put(s);
                break;
            }
            // Any other escaped character, such as \, or \;, stands for itself, so it neither
            // splits a list nor ends the value.
            default: put(std::string(1, e)); break;
            }
        } else if (quoted) {
            put(std::string(1, c));
        } else if (c == ',') {
            items.push_back(current);
            current.clear();
            pendingSpace.clear();
            started = false;
        } else if (isSpace(c)) {
            if (started) pendingSpace += c;
        } else {
            put(std::string(1, c));
        }
    }
    // One unquoted comma is enough for a list, so even "a," counts. The List value carries the raw
    // stored text, not the split items.
    if (!items.empty()) {
        items.push_back(current);
        return {IniValue::Kind::List, std::string(raw)};
    }
    // "@@" is what encode() writes for text that starts with "@"; one "@" is removed.
    if (current.rfind("@@", 0) == 0) return {IniValue::Kind::Text, current.substr(1)};
    for (const char* typed : {"@ByteArray(", "@Variant(", "@Invalid()", "@Rect(", "@Size(", "@Point(", "@DateTime("})
        if (current.rfind(typed, 0) == 0) return {IniValue::Kind::Other, std::string(raw)};
    return {IniValue::Kind::Text, current};
}

// The text written for a value: the reverse of decode().
std::string encode(const std::string& text) {
    // Doubling a leading "@" keeps text such as "@Rect(1)" from reading back as a typed value.
    const std::string value = !text.empty() && text.front() == '@' ? "@" + text : text;
    std::string out;
    // Quotes keep edge spaces, which decode() drops outside quotes. They also protect ";" from
    // being cut as a comment and "," from splitting a list.
    bool needsQuotes = !value.empty() && (isSpace(value.front()) || isSpace(value.back()));
    bool escapeNextIfHex = false;
    static const char* const hex = "0123456789abcdef";
    for (const char c : value) {
        const auto u = static_cast<unsigned char>(c);
        if (c == ';' || c == ',' || c == '=') needsQuotes = true;
        // decode() reads hex digits greedily, so a hex digit right after a \x escape would join
        // its number. Such digits get their own escape, and this runs on through a sequence of
        // them: byte 0x01 then "a" gives \x1\x61.
        if (escapeNextIfHex && hexDigit(c) >= 0) {
            out += "\\x";
            out += hex[u >> 4];
            out += hex[u & 0xF];
            continue;
        }
        escapeNextIfHex = false;
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20 || u == 0x7F) {
            out += "\\x";
            // Codes below 0x10 get a single digit, so a tab is written as \x9.
            if (u >> 4) out += hex[u >> 4];
            out += hex[u & 0xF];
            escapeNextIfHex = true;
        } else {
            out += c;
        }
    }
    return needsQuotes ? "\"" + out + "\"" : out;
}

[[noreturn]] void unreadable(const std::string& path) {
    throw EZelnyError(formatText("Nie mogę odczytać pliku ustawień programu \"%s\".", {path}));
}

} // namespace

IniFile IniFile::read(const std::string& path) {
    IniFile file;
    std::error_code ec;
    // A missing file gives an empty settings file; failing even to check for it is an error.
    if (!fs::exists(path, ec)) {
        if (ec) unreadable(path);
        return file;
    }
    if (!fs::is_regular_file(path, ec)) unreadable(path);
    std::ifstream in(path, std::ios::binary);
    if (!in) unreadable(path);
    std::stringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) unreadable(path);
    const std::string text = buffer.str();

    Group* group = nullptr;
    std::size_t start = 0;
    while (start < text.size()) {
        // Lines end at \r or at \n, so a \r\n pair leaves an empty line between them, which is
        // skipped below.
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        const std::string line = trimmed(std::string_view(text).substr(start, end - start));
        start = end + 1;
        // Only a ";" at the start of a trimmed line makes a comment line. Comments later in a line
        // are cut from the value by withoutComment.
        if (line.empty() || line.front() == ';') continue;
        if (line.front() == '[') {
            const auto close = line.find(']');
            // A header without "]" makes the whole file unreadable; any text after "]" is ignored.
            if (close == std::string::npos)
                throw EZelnyError(formatText("Plik ustawień programu \"%s\" jest uszkodzony.", {path}));
            file.groups_.push_back({line.substr(1, close - 1), {}});
            // The pointer is taken again after each push_back, because growing the vector may move
            // its elements.
            group = &file.groups_.back();
            continue;
        }
        const auto eq = line.find('=');
        // A line with no "=" is skipped without an error.
        if (eq == std::string::npos) continue;
        // Entries that come before any header go into a group named General.
        if (!group) {
            file.groups_.push_back({"General", {}});
            group = &file.groups_.back();
        }
        // Key and value are both trimmed, and the value stays undecoded until value() asks for it.
        group->entries.push_back(
            {trimmed(std::string_view(line).substr(0, eq)), trimmed(withoutComment(std::string_view(line).substr(eq + 1)))});
    }
    return file;
}

std::optional<IniValue> IniFile::value(const std::string& group, const std::string& key) const {
    // A key given twice counts with its last value, as a reader going down
    // the file would leave it.
    std::optional<IniValue> found;
    // Entries from every group of this name are searched in file order.
    for (const Group& g : groups_)
        if (g.name == group)
            for (const Entry& e : g.entries)
                if (e.key == key) found = decode(e.raw);
    return found;
}

std::vector<std::string> IniFile::groupNames() const {
    std::vector<std::string> names;
    for (const Group& g : groups_)
        if (std::find(names.begin(), names.end(), g.name) == names.end()) names.push_back(g.name);
    return names;
}

std::vector<std::string> IniFile::keys(const std::string& group) const {
    std::vector<std::string> names;
    for (const Group& g : groups_)
        if (g.name == group)
            for (const Entry& e : g.entries)
                if (std::find(names.begin(), names.end(), e.key) == names.end()) names.push_back(e.key);
    return names;
}

void IniFile::setText(const std::string& group, const std::string& key, const std::string& text) {
    Group* target = nullptr;
    for (Group& g : groups_)
        if (g.name == group) {
            // The key is removed from every group of this name so that only the new entry remains.
            // That entry goes at the end of the first such group, or of a new group appended at
            // the end.
            for (auto it = g.entries.begin(); it != g.entries.end();)
                it = it->key == key ? g.entries.erase(it) : it + 1;
            if (!target) target = &g;
        }
    if (!target) {
        groups_.push_back({group, {}});
        target = &groups_.back();
    }
    // The text is stored encoded, and value() passes it back through decode().
    target->entries.push_back({key, encode(text)});
}

void IniFile::write(const std::string& path) const {
    const auto fail = [&] {
        throw EZelnyError(formatText("Nie mogę zapisać pliku \"%s\".", {path}));
    };
    std::string text;
    for (const Group& g : groups_) {
        // Every group after the first is preceded by a blank line.
        if (!text.empty()) text += '\n';
        text += "[" + g.name + "]\n";
        for (const Entry& e : g.entries)
            text += e.key + "=" + e.raw + "\n";
    }
    std::error_code ec;
    const fs::path target(path);
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    // A folder that cannot be created ends the save before any file is opened.
    if (ec) fail();
    // A name of its own, so that two programs saving at once do not share it.
    const std::string temporary = path + ".tmp" + std::to_string(std::random_device{}());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) fail();
        out << text;
        out.flush();
        // A failed write removes the partial temporary file; the target file has not been touched
        // yet.
        if (!out) {
            out.close();
            std::remove(temporary.c_str());
            fail();
        }
    }
    // Replaces an existing file also on Windows, where std::rename refuses to.
    fs::rename(temporary, path, ec);
    // A failed rename removes the temporary file before the error is thrown.
    if (ec) {
        std::remove(temporary.c_str());
        fail();
    }
}

} // namespace zelny
