#include "sim/RegisterSession.h"

#include <algorithm>

namespace zelny::sim {

namespace {

constexpr int kPacketBytes = 48; // record bytes one data packet carries at most

std::optional<unsigned> parseHex(std::string_view text) {
    if (text.empty()) return std::nullopt;
    unsigned value = 0;
    for (char c : text) {
        int digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else return std::nullopt;
        value = value * 16 + static_cast<unsigned>(digit);
    }
    return value;
}

std::string hex(unsigned value, int digits) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text(static_cast<std::size_t>(digits), '0');
    for (int i = digits - 1; i >= 0; --i, value >>= 4)
        text[static_cast<std::size_t>(i)] = kDigits[value & 0x0F];
    return text;
}

std::string hexBytes(std::string_view bytes) {
    std::string text;
    for (char c : bytes)
        text += hex(static_cast<unsigned char>(c), 2);
    return text;
}

// Bit of a letter B..P in the field masks of the read command (B the highest
// bit, P the second lowest); A, the record key, has none.
unsigned maskBit(char letter) {
    const int index = groupIndex(letter);
    return index > 0 ? 1u << (16 - index) : 0u;
}

std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i)
        if (i == text.size() || text[i] == separator) {
            parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    return parts;
}

// "12-30,45": decimal numbers and ranges separated by commas.
std::optional<std::vector<std::pair<int, int>>> parseRanges(std::string_view text) {
    std::vector<std::pair<int, int>> ranges;
    for (std::string_view part : split(text, ',')) {
        const std::vector<std::string_view> ends = split(part, '-');
        if (ends.size() > 2) return std::nullopt;
        int values[2] = {0, 0};
        for (std::size_t i = 0; i < ends.size(); ++i) {
            if (ends[i].empty() || ends[i].size() > 5 ||
                !std::all_of(ends[i].begin(), ends[i].end(), [](char c) { return c >= '0' && c <= '9'; }))
                return std::nullopt;
            values[i] = std::stoi(std::string(ends[i]));
        }
        if (ends.size() == 1) values[1] = values[0];
        if (values[0] > values[1]) return std::nullopt;
        ranges.emplace_back(values[0], values[1]);
    }
    return ranges;
}

bool isCounterGroup(const GroupLayout& group) {
    return std::all_of(group.items.begin(), group.items.end(),
                       [](const ItemLayout& item) { return std::string_view("S234").find(item.type) != std::string_view::npos; });
}

} // namespace

RegisterSession::RegisterSession(RegisterMemory& memory, LogFunction log)
    : memory_(memory), log_(std::move(log)) {}

bool RegisterSession::refuse(std::uint16_t code, const std::string& why) {
    memory_.setPendingStatus(code);
    log_("odmowa, status " + hex(code, 4) + ": " + why);
    work_.clear();
    return false;
}

bool RegisterSession::take(std::string_view payload) {
    if (kind_ == Kind::None) return takeCommand(payload);
    if (kind_ != Kind::Send) return refuse(status::kProtocolError, "pakiet po poleceniu odczytu");
    if (payload.substr(0, 6) == "/HDR1/") return takeHeader(payload);
    return takeData(payload);
}

bool RegisterSession::takeCommand(std::string_view payload) {
    const std::string_view command = payload.substr(0, 4);
    if (command == "/10-") {
        kind_ = Kind::Send;
        log_("polecenie: zapis do kasy");
        return true;
    }
    if (command == "/20-") {
        kind_ = Kind::Read;
        return startRead(payload.substr(4));
    }
    if (command == "/99-") {
        kind_ = Kind::Closing;
        log_("polecenie: zakończenie, status " + hex(memory_.pendingStatus(), 4));
        return true;
    }
    return refuse(status::kCommandError, "nieznane polecenie " + std::string(payload));
}

bool RegisterSession::takeHeader(std::string_view payload) {
    if (blockOpen_) return refuse(status::kProtocolError, "nagłówek w środku bloku");
    if (payload.size() != 56) return refuse(status::kPacketSizeError, "nagłówek o złej długości");
    const auto table = parseHex(payload.substr(6, 2));
    if (!table) return refuse(status::kUnknownText, "nieczytelny nagłówek");
    const TableLayout* layout = memory_.layout(static_cast<int>(*table));
    if (!layout) return refuse(status::kUndefinedTable, "nieznana tabela " + hex(*table, 2));
    sendRecordSize_ = 0;
    for (int i = 0; i < kGroupLetters; ++i) {
        const auto size = parseHex(payload.substr(24 + 2 * static_cast<std::size_t>(i), 2));
        if (!size) return refuse(status::kUnknownText, "nieczytelny nagłówek");
        const GroupLayout* group = layout->group(static_cast<char>('A' + i));
        if (*size != 0 && (!group || static_cast<int>(*size) != group->size))
            return refuse(status::kHeaderSizeError,
                          std::string("zły rozmiar grupy pól ") + static_cast<char>('A' + i));
        sendSizes_[static_cast<std::size_t>(i)] = static_cast<int>(*size);
        sendRecordSize_ += static_cast<int>(*size);
    }
    if (sendRecordSize_ == 0) return refuse(status::kHeaderSizeError, "nagłówek bez pól");
    sendLayout_ = layout;
    if (!work_.count(layout->table())) work_[layout->table()] = memory_.records(layout->table());
    blockOpen_ = true;
    log_("nagłówek: tabela " + hex(*table, 2) + ", blok " + std::string(payload.substr(20, 2)) + " z " +
         std::string(payload.substr(22, 2)) + ", rekord " + std::to_string(sendRecordSize_) + " B");
    return true;
}

bool RegisterSession::takeData(std::string_view payload) {
    if (!blockOpen_) return refuse(status::kProtocolError, "dane bez nagłówka");
    const auto first = parseHex(payload.substr(0, 4));
    const auto count = parseHex(payload.substr(4, 2));
    const auto end = parseHex(payload.substr(6, 2));
    if (payload.size() < 8 || !first || !count || !end) return refuse(status::kUnknownText, "nieczytelny pakiet");
    if (payload.size() != 8 + 2 * *count * static_cast<unsigned>(sendRecordSize_))
        return refuse(status::kPacketSizeError, "długość pakietu nie zgadza się z liczbą rekordów");
    std::string bytes;
    for (std::size_t i = 8; i < payload.size(); i += 2) {
        const auto value = parseHex(payload.substr(i, 2));
        if (!value) return refuse(status::kUnknownText, "nieczytelny pakiet");
        bytes += static_cast<char>(*value);
    }
    const int table = sendLayout_->table();
    RecordMap& records = work_[table];
    const GroupLayout* key = sendLayout_->group('A');
    for (unsigned r = 0; r < *count; ++r) {
        const std::string_view record =
            std::string_view(bytes).substr(r * static_cast<unsigned>(sendRecordSize_), sendRecordSize_);
        // Split the record into the groups the header announced.
        std::array<std::string_view, kGroupLetters> parts{};
        std::size_t at = 0;
        for (int i = 0; i < kGroupLetters; ++i) {
            const auto size = static_cast<std::size_t>(sendSizes_[static_cast<std::size_t>(i)]);
            parts[static_cast<std::size_t>(i)] = record.substr(at, size);
            at += size;
        }
        long long number = *first + r;
        if (sendSizes_[0] != 0) {
            const auto keyNumber = unpackDecimal(parts[0]);
            if (!keyNumber) return refuse(status::kUnknownText, "nieczytelny numer rekordu");
            number = *keyNumber;
        }
        if (number < 1 || number > memory_.maxNumber(table))
            return refuse(status::kAreaOver, "numer " + std::to_string(number) + " poza zakresem 1.." +
                                                 std::to_string(memory_.maxNumber(table)));
        const int n = static_cast<int>(number);
        // A code sent with group 00 is deleted.
        if (table == 0x11 && !parts[1].empty() && unpackDecimal(parts[1].substr(0, 1)) == 0) {
            records.erase(n);
            log_("kod " + std::to_string(n) + " usunięty");
            continue;
        }
        auto [it, created] = records.try_emplace(n, sendLayout_->emptyRecord());
        if (created) it->second.replace(static_cast<std::size_t>(key->offset), key->size, packDecimal(n, key->size));
        for (int i = 1; i < kGroupLetters; ++i)
            if (!parts[static_cast<std::size_t>(i)].empty()) {
                const GroupLayout* group = sendLayout_->group(static_cast<char>('A' + i));
                it->second.replace(static_cast<std::size_t>(group->offset), group->size,
                                   parts[static_cast<std::size_t>(i)]);
            }
        log_(std::string(created ? "nowy rekord " : "zmieniony rekord ") + std::to_string(n));
    }
    if (*end != 0) {
        blockOpen_ = false;
        blockSeen_ = true;
    }
    return true;
}

bool RegisterSession::startRead(std::string_view arguments) {
    // MM/TT/CC/R/[field mask/[zero mask/]]
    std::vector<std::string_view> fields = split(arguments, '/');
    if (!fields.empty() && fields.back().empty()) fields.pop_back();
    const auto table = fields.size() >= 2 ? parseHex(fields[1]) : std::nullopt;
    if (fields.size() < 4 || fields.size() > 6 || !table || fields[1].size() != 2)
        return refuse(status::kCommandError, "nieczytelne polecenie odczytu");
    readTable_ = static_cast<int>(*table);
    if (!fields[3].empty()) {
        const auto ranges = parseRanges(fields[3]);
        if (!ranges) return refuse(status::kBadRange, "zły zakres " + std::string(fields[3]));
        readRanges_ = *ranges;
    }
    if (fields.size() >= 5) {
        const auto mask = fields[4].size() == 4 ? parseHex(fields[4]) : std::nullopt;
        if (!mask) return refuse(status::kCommandError, "zła maska pól");
        readMask_ = *mask;
        readAll_ = false;
    }
    if (fields.size() == 6) {
        const auto mask = fields[5].size() == 4 ? parseHex(fields[5]) : std::nullopt;
        if (!mask) return refuse(status::kCommandError, "zła maska zerowania");
        zeroMask_ = *mask;
    }
    log_("polecenie: odczyt tabeli " + hex(*table, 2) + (readAll_ ? "" : ", maska " + hex(readMask_, 4)));
    return true;
}

bool RegisterSession::pcFinished() {
    switch (kind_) {
    case Kind::Send:
        if (blockSeen_ && !blockOpen_) {
            for (auto& [table, records] : work_) {
                memory_.records(table) = std::move(records);
                log_("tabela " + hex(static_cast<unsigned>(table), 2) + " zapisana, rekordów: " +
                     std::to_string(memory_.records(table).size()));
            }
            modified_ = !work_.empty();
        } else {
            log_("sesja zapisu przerwana, zmiany odrzucone");
        }
        work_.clear();
        return false;
    case Kind::Read:
        buildReadAnswer();
        return true;
    case Kind::Closing:
        answer_ = {hex(memory_.pendingStatus(), 4) + "0000"};
        return true;
    case Kind::None:
        return false;
    }
    return false;
}

void RegisterSession::buildReadAnswer() {
    answer_.clear();
    const TableLayout* layout = memory_.layout(readTable_);
    if (!layout) {
        refuse(status::kUndefinedTable, "nieznana tabela " + hex(static_cast<unsigned>(readTable_), 2));
        return;
    }
    std::vector<const GroupLayout*> groups;
    for (const GroupLayout& group : layout->groups())
        if (group.letter == 'A' || readAll_ || (readMask_ & maskBit(group.letter))) groups.push_back(&group);
    std::array<int, kGroupLetters> sizes{};
    int recordSize = 0;
    for (const GroupLayout* group : groups) {
        sizes[static_cast<std::size_t>(groupIndex(group->letter))] = group->size;
        recordSize += group->size;
    }
    std::string header = "/HDR1/" + hex(static_cast<unsigned>(readTable_), 2) + "00" + "0000" + "00" + "0000" + "01" + "01";
    for (int size : sizes)
        header += hex(static_cast<unsigned>(size), 2);
    answer_.push_back(header);

    std::vector<std::string> selected;
    for (const auto& [number, record] : memory_.records(readTable_)) {
        const bool inRange = readRanges_.empty() ||
                             std::any_of(readRanges_.begin(), readRanges_.end(), [n = number](const auto& range) {
                                 return n >= range.first && n <= range.second;
                             });
        if (!inRange) continue;
        std::string bytes;
        for (const GroupLayout* group : groups)
            bytes += record.substr(static_cast<std::size_t>(group->offset), static_cast<std::size_t>(group->size));
        selected.push_back(std::move(bytes));
    }
    const std::size_t perPacket = std::max<std::size_t>(1, kPacketBytes / static_cast<std::size_t>(recordSize));
    std::size_t i = 0;
    do {
        const std::size_t count = std::min(perPacket, selected.size() - i);
        const bool last = i + count == selected.size();
        std::string packet = "0000" + hex(static_cast<unsigned>(count), 2) + (last ? "01" : "00");
        for (std::size_t r = i; r < i + count; ++r)
            packet += hexBytes(selected[r]);
        answer_.push_back(std::move(packet));
        i += count;
    } while (i < selected.size());
    log_("odpowiedź: " + std::to_string(selected.size()) + " rekordów w " + std::to_string(answer_.size() - 1) +
         " pakietach");
}

void RegisterSession::answered() {
    if (kind_ == Kind::Closing) {
        memory_.setPendingStatus(status::kOk);
        return;
    }
    if (kind_ != Kind::Read || zeroMask_ == 0) return;
    const TableLayout* layout = memory_.layout(readTable_);
    if (!layout) return;
    // Counters named in the zero mask start again from zero once read.
    for (const GroupLayout& group : layout->groups()) {
        if (!(zeroMask_ & maskBit(group.letter)) || !isCounterGroup(group)) continue;
        for (auto& [number, record] : memory_.records(readTable_))
            record.replace(static_cast<std::size_t>(group.offset), static_cast<std::size_t>(group.size),
                           static_cast<std::size_t>(group.size), '\0');
        modified_ = true;
        log_(std::string("liczniki ") + group.letter + " wyzerowane");
    }
}

} // namespace zelny::sim
