/*
 * Interprets the payloads of one session in arrival order. The first payload chooses send, read or
 * closing, and any refusal records a pending status in the register memory and discards every
 * staged change. A send session checks each block header against the table layout, then decodes
 * records into copies of the touched tables; pcFinished moves these into memory only when a block
 * has ended and none is left open. Read and closing sessions build their answer payloads in
 * pcFinished. After the PC has acknowledged them, answered zeroes the counter groups named in the
 * zero mask, or resets the pending status to OK after a closing.
 */
#include "sim/RegisterSession.h"

#include "engine/Blocks.h"

#include <algorithm>

namespace zelny::sim {

namespace {

// Bit of a letter B..P in the field masks of the read command; A, the record
// key, has none.
unsigned maskBit(char letter) {
    // When LetterMask gives nothing the bit is 0, so such a letter never matches any mask.
    return LetterMask(std::string_view(&letter, 1)).value_or(0);
}

// Keeps empty parts: "a,,b" gives "a", "" and "b", and an empty text gives one empty part.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    // Running up to i == size pushes the last part, which has no separator after it.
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
        // A part with two dashes, such as "1-2-3", is refused.
        if (ends.size() > 2) return std::nullopt;
        int values[2] = {0, 0};
        for (std::size_t i = 0; i < ends.size(); ++i) {
            // Each end must be 1 to 5 digits, so stoi cannot overflow, and "-5", "5-" or a
            // trailing comma fail on the empty end.
            if (ends[i].empty() || ends[i].size() > 5 ||
                !std::all_of(ends[i].begin(), ends[i].end(), [](char c) { return c >= '0' && c <= '9'; }))
                return std::nullopt;
            values[i] = std::stoi(std::string(ends[i]));
        }
        // A single number n becomes the range n..n: "12-30,45" gives (12,30) and (45,45).
        if (ends.size() == 1) values[1] = values[0];
        // Reversed ranges such as "30-12" are refused.
        if (values[0] > values[1]) return std::nullopt;
        ranges.emplace_back(values[0], values[1]);
    }
    return ranges;
}

bool isCounterGroup(const GroupLayout& group) {
    // All of the group's field types must be S, 2, 3 or 4; a group with no fields also passes.
    return std::all_of(group.items.begin(), group.items.end(), [](const FieldItem& item) {
        return std::string_view("S234").find(item.type) != std::string_view::npos;
    });
}

} // namespace

RegisterSession::RegisterSession(RegisterMemory& memory, LogFunction log)
    : memory_(memory), log_(std::move(log)) {}

// Drops every staged table and returns false, so callers can return its result directly.
bool RegisterSession::refuse(std::uint16_t code, const std::string& why) {
    memory_.setPendingStatus(code);
    log_("odmowa, status " + HexText(code, 4) + ": " + why);
    work_.clear();
    return false;
}

// Before a command, every payload is taken as the command; afterwards only a send session takes
// more packets, a /HDR1/ payload opening a block and any other being data.
bool RegisterSession::take(std::string_view payload) {
    if (kind_ == Kind::None) return takeCommand(payload);
    if (kind_ != Kind::Send) return refuse(status::kProtocolError, "pakiet po poleceniu odczytu");
    if (payload.substr(0, 6) == "/HDR1/") return takeHeader(payload);
    return takeData(payload);
}

bool RegisterSession::takeCommand(std::string_view payload) {
    // Only the first four characters choose the command; for a read the rest carries its
    // arguments.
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
        log_("polecenie: zakończenie, status " + HexText(memory_.pendingStatus(), 4));
        return true;
    }
    return refuse(status::kCommandError, "nieznane polecenie " + std::string(payload));
}

bool RegisterSession::takeHeader(std::string_view payload) {
    // A new header is refused until the previous block has had its end-of-block packet.
    if (blockOpen_) return refuse(status::kProtocolError, "nagłówek w środku bloku");
    const std::optional<BlockHeader> header = ParseBlockHeader(payload);
    if (!header) return refuse(status::kUnknownText, "nieczytelny nagłówek");
    const TableLayout* layout = memory_.layout(header->table);
    if (!layout) return refuse(status::kUndefinedTable, "nieznana tabela " + HexText(header->table, 2));
    sendRecordSize_ = 0;
    // Each announced size must be 0 (group not sent) or the layout's size for that letter; the
    // record size is their sum, so sizes 4 for A and 20 for E give 24.
    for (int i = 0; i < kHeaderGroups; ++i) {
        const int size = header->sizes[static_cast<std::size_t>(i)];
        const GroupLayout* group = layout->group(static_cast<char>('A' + i));
        if (size != 0 && (!group || size != group->size))
            return refuse(status::kHeaderSizeError,
                          std::string("zły rozmiar grupy pól ") + static_cast<char>('A' + i));
        sendRecordSize_ += size;
    }
    if (sendRecordSize_ == 0) return refuse(status::kHeaderSizeError, "nagłówek bez pól");
    sendSizes_ = header->sizes;
    sendLayout_ = layout;
    // The first header for a table copies its stored records into the staging map; later headers
    // for the same table keep what is staged so far.
    if (!work_.count(layout->table())) work_[layout->table()] = memory_.records(layout->table());
    blockOpen_ = true;
    log_("nagłówek: tabela " + HexText(header->table, 2) + ", blok " + std::to_string(header->block) + " z " +
         std::to_string(header->count) + ", rekord " + std::to_string(sendRecordSize_) + " B");
    return true;
}

bool RegisterSession::takeData(std::string_view payload) {
    if (!blockOpen_) return refuse(status::kProtocolError, "dane bez nagłówka");
    // The record count is two hex digits at offset 4; the length must be 8 plus twice the count
    // times the record size, so 2 records of 24 bytes need 104 characters. Payloads shorter than 8
    // skip this check.
    const auto count = payload.size() >= 8 ? ParseHexDigits(payload.substr(4, 2)) : std::nullopt;
    if (count && payload.size() != 8 + 2 * *count * static_cast<unsigned>(sendRecordSize_))
        return refuse(status::kPacketSizeError, "długość pakietu nie zgadza się z liczbą rekordów");
    const std::optional<DataPacket> packet = ParseDataPayload(payload, sendRecordSize_);
    if (!packet) return refuse(status::kUnknownText, "nieczytelny pakiet");
    const int table = sendLayout_->table();
    RecordMap& records = work_[table];
    for (std::size_t r = 0; r < packet->records.size(); ++r) {
        const std::string_view record = packet->records[r];
        // Split the record into the groups the header announced.
        std::array<std::string_view, kHeaderGroups> parts{};
        // Groups follow one another in letter order with their announced sizes; an unsent group
        // gets an empty view.
        std::size_t at = 0;
        for (int i = 0; i < kHeaderGroups; ++i) {
            const std::size_t size = sendSizes_[static_cast<std::size_t>(i)];
            parts[static_cast<std::size_t>(i)] = record.substr(at, size);
            at += size;
            const GroupLayout* group = sendLayout_->group(static_cast<char>('A' + i));
            // group is used only for a nonzero size, for which takeHeader has made sure the layout
            // has that group.
            if (size != 0 && !TableLayout::decodes(*group, parts[static_cast<std::size_t>(i)]))
                return refuse(status::kUnknownText, std::string("nieczytelna grupa pól ") + group->letter);
        }
        // Without group A the number follows from the packet's first number and the record's
        // position: first number 5, third record gives 7.
        std::optional<int> number = static_cast<int>(packet->firstNumber + r);
        if (!parts[0].empty())
            number = TableLayout::number(sendLayout_->groups().front().items.front(), parts[0]);
        // A table whose maximum maxNumber reports as 0 refuses every record.
        if (!number || *number < 1 || *number > memory_.maxNumber(table))
            return refuse(status::kAreaOver,
                          "numer " + (number ? std::to_string(*number) : std::string("?")) +
                              " poza zakresem 1.." + std::to_string(memory_.maxNumber(table)));
        const int n = *number;
        // A code sent with group 00 is deleted.
        if (table == 0x11 && !parts[1].empty() &&
            TableLayout::number(sendLayout_->group('B')->items.front(), parts[1]) == 0) {
            // Erasing a number that is not stored does nothing, and a deleted code skips the name
            // check.
            records.erase(n);
            log_("kod " + std::to_string(n) + " usunięty");
            continue;
        }
        // A new number starts from the layout's empty record with its key bytes at the front; an
        // existing record keeps the groups not sent.
        auto [it, created] = records.try_emplace(n, sendLayout_->emptyRecord());
        if (created) {
            const std::string key = sendLayout_->keyBytes(n);
            it->second.replace(0, key.size(), key);
        }
        // Group A is not copied, so the key written when the record was created stays.
        for (int i = 1; i < kHeaderGroups; ++i)
            if (!parts[static_cast<std::size_t>(i)].empty()) {
                const GroupLayout* group = sendLayout_->group(static_cast<char>('A' + i));
                it->second.replace(static_cast<std::size_t>(group->offset),
                                   static_cast<std::size_t>(group->size), parts[static_cast<std::size_t>(i)]);
            }
        // The check runs after the change is staged; on a clash, refuse clears it together with
        // the rest of the session.
        if (memory_.model().uniqueNames && nameInUse(table, n, it->second))
            return refuse(status::kNameInUse, "nazwa rekordu " + std::to_string(n) + " jest już w kasie");
        log_(std::string(created ? "nowy rekord " : "zmieniony rekord ") + std::to_string(n));
    }
    // Only the end-of-block packet closes the block, which allows another header and lets
    // pcFinished apply the session.
    if (packet->endOfBlock) {
        blockOpen_ = false;
        blockSeen_ = true;
    }
    return true;
}

// Names compare without their trailing blanks; a blank name clashes with none.
bool RegisterSession::nameInUse(int table, int number, std::string_view record) const {
    // The name is group E; a layout without E gives an empty name, which never clashes.
    auto nameOf = [](const TableLayout& layout, std::string_view bytes) {
        const GroupLayout* name = layout.group('E');
        std::string_view text =
            name ? bytes.substr(static_cast<std::size_t>(name->offset), static_cast<std::size_t>(name->size))
                 : std::string_view();
        while (!text.empty() && text.back() == ' ')
            text.remove_suffix(1);
        return text;
    };
    const std::string_view name = nameOf(*TableLayout::find(table), record);
    if (name.empty()) return false;
    // Names must differ across groups (0x01) and codes (0x11) together, using the session's staged
    // copy of a table where one exists; the record under check is skipped by its table and number.
    for (int other : {0x01, 0x11}) {
        const auto work = work_.find(other);
        const RecordMap& records = work != work_.end() ? work->second : memory_.records(other);
        const TableLayout& layout = *TableLayout::find(other);
        for (const auto& [n, bytes] : records)
            if (!(other == table && n == number) && nameOf(layout, bytes) == name) return true;
    }
    return false;
}

bool RegisterSession::startRead(std::string_view arguments) {
    // MM/TT/CC/R/[field mask/[zero mask/]]
    std::vector<std::string_view> fields = split(arguments, '/');
    // A trailing slash leaves an empty last field, so "01/11/00/1-5/" gives four fields and table
    // 0x11.
    if (!fields.empty() && fields.back().empty()) fields.pop_back();
    const auto table = fields.size() >= 2 ? ParseHexDigits(fields[1]) : std::nullopt;
    // Fields 0 and 2 are counted but not examined.
    if (fields.size() < 4 || fields.size() > 6 || !table || fields[1].size() != 2)
        return refuse(status::kCommandError, "nieczytelne polecenie odczytu");
    readTable_ = static_cast<int>(*table);
    // An empty range field leaves readRanges_ empty, which buildReadAnswer takes as every record.
    if (!fields[3].empty()) {
        const auto ranges = parseRanges(fields[3]);
        if (!ranges) return refuse(status::kBadRange, "zły zakres " + std::string(fields[3]));
        readRanges_ = *ranges;
    }
    // A field mask of exactly four hex digits ends readAll_; without one every group is read.
    if (fields.size() >= 5) {
        const auto mask = fields[4].size() == 4 ? ParseHexDigits(fields[4]) : std::nullopt;
        if (!mask) return refuse(status::kCommandError, "zła maska pól");
        readMask_ = *mask;
        readAll_ = false;
    }
    if (fields.size() == 6) {
        const auto mask = fields[5].size() == 4 ? ParseHexDigits(fields[5]) : std::nullopt;
        if (!mask) return refuse(status::kCommandError, "zła maska zerowania");
        zeroMask_ = *mask;
    }
    log_("polecenie: odczyt tabeli " + HexText(*table, 2) +
         (readAll_ ? "" : ", maska " + HexText(readMask_, 4)));
    return true;
}

bool RegisterSession::pcFinished() {
    switch (kind_) {
    case Kind::Send:
        // Staged tables replace the stored ones only when a block was completed and none is open;
        // otherwise the staged changes are dropped.
        if (blockSeen_ && !blockOpen_) {
            for (auto& [table, records] : work_) {
                memory_.records(table) = std::move(records);
                log_("tabela " + HexText(static_cast<unsigned>(table), 2) +
                     " zapisana, rekordów: " + std::to_string(memory_.records(table).size()));
            }
            // After a refusal work_ is empty, so nothing is applied and modified_ stays false.
            modified_ = !work_.empty();
        } else {
            log_("sesja zapisu przerwana, zmiany odrzucone");
        }
        work_.clear();
        // A send session has no answer blocks.
        return false;
    case Kind::Read:
        buildReadAnswer();
        return true;
    case Kind::Closing:
        // The closing answer is one payload: the pending status as four hex digits then 0000, so
        // 0x0112 gives "01120000".
        answer_ = {HexText(memory_.pendingStatus(), 4) + "0000"};
        return true;
    case Kind::None:
        return false;
    }
    return false;
}

void RegisterSession::buildReadAnswer() {
    answer_.clear();
    const TableLayout* layout = memory_.layout(readTable_);
    // An unknown table leaves answer_ empty, meaning the register refuses before the first block.
    if (!layout) {
        refuse(status::kUndefinedTable, "nieznana tabela " + HexText(static_cast<unsigned>(readTable_), 2));
        return;
    }
    std::vector<const GroupLayout*> groups;
    // Group A is always sent; the others only with readAll_ or with their bit in the field mask.
    for (const GroupLayout& group : layout->groups())
        if (group.letter == 'A' || readAll_ || (readMask_ & maskBit(group.letter))) groups.push_back(&group);
    BlockHeader header;
    header.table = static_cast<std::uint8_t>(readTable_);
    header.n = 0;
    int recordSize = 0;
    // Each chosen group's size goes into the header slot of its letter, and recordSize sums them.
    for (const GroupLayout* group : groups) {
        header.sizes[static_cast<std::size_t>(LetterOrder(group->letter))] =
            static_cast<std::uint8_t>(group->size);
        recordSize += group->size;
    }
    answer_.push_back(BuildBlockHeader(header));

    std::vector<std::string> selected;
    // Records come out in ascending number order, as the map keeps them, filtered by the ranges
    // and cut down to the chosen groups in layout order.
    for (const auto& [number, record] : memory_.records(readTable_)) {
        const bool inRange =
            readRanges_.empty() ||
            std::any_of(readRanges_.begin(), readRanges_.end(),
                        [n = number](const auto& range) { return n >= range.first && n <= range.second; });
        if (!inRange) continue;
        std::string bytes;
        for (const GroupLayout* group : groups)
            bytes +=
                record.substr(static_cast<std::size_t>(group->offset), static_cast<std::size_t>(group->size));
        selected.push_back(std::move(bytes));
    }
    // Records travel without numbers of their own: group A carries the key.
    const std::size_t perPacket =
        std::max<std::size_t>(1, kPacketRecordBytes / static_cast<std::size_t>(recordSize));
    // Each packet takes perPacket whole records, at least one even when a record is larger than
    // kPacketRecordBytes.
    std::size_t i = 0;
    // With no selected record the loop still sends one empty packet, marked end of block since 0
    // == 0.
    do {
        DataPacket packet;
        const std::size_t count = std::min(perPacket, selected.size() - i);
        packet.records.assign(selected.begin() + static_cast<std::ptrdiff_t>(i),
                              selected.begin() + static_cast<std::ptrdiff_t>(i + count));
        i += count;
        packet.endOfBlock = i == selected.size();
        answer_.push_back(BuildDataPayload(packet));
    } while (i < selected.size());
    log_("odpowiedź: " + std::to_string(selected.size()) + " rekordów w " +
         std::to_string(answer_.size() - 1) + " pakietach");
}

void RegisterSession::answered() {
    // Once the closing answer is acknowledged the status returns to OK, so a refusal is reported
    // in one closing session.
    if (kind_ == Kind::Closing) {
        memory_.setPendingStatus(status::kOk);
        return;
    }
    // A read without a zero mask changes nothing.
    if (kind_ != Kind::Read || zeroMask_ == 0) return;
    const TableLayout* layout = memory_.layout(readTable_);
    if (!layout) return;
    // Counters named in the zero mask start again from zero once read.
    for (const GroupLayout& group : layout->groups()) {
        // Zero bytes fill groups whose bit is in the zero mask and whose fields are all counters,
        // in every record of the table whatever the read ranges were.
        if (!(zeroMask_ & maskBit(group.letter)) || !isCounterGroup(group)) continue;
        for (auto& [number, record] : memory_.records(readTable_))
            record.replace(static_cast<std::size_t>(group.offset), static_cast<std::size_t>(group.size),
                           static_cast<std::size_t>(group.size), '\0');
        modified_ = true;
        log_(std::string("liczniki ") + group.letter + " wyzerowane");
    }
}

} // namespace zelny::sim
