/*
 * Carries one register table between an exchange file and the register, in either direction. Both
 * sessions begin in Setup with ReadTransferSwitches, which checks the table switches and matches
 * /A against the table's description. SendSession keeps the next nonblank line in current_, and
 * NextPacket yields an opening packet, then for each block a header followed by data packets until
 * the lines run out. ReadSession sends a single command packet; TakeBlock then takes headers and
 * data packets in turn and writes each record as a line of the output file.
 */
#include "engine/TableTransfer.h"

#include "common/Format.h"

#include <algorithm>

namespace zelny {

namespace {

constexpr std::string_view kEndOfFile = "<KONIEC PLIKU>";

bool hasVisibleCharacter(std::string_view line) {
    return std::any_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) > ' '; });
}

// One line, ended by CR LF, LF or CR alone (or by the end of the file).
bool readLine(std::istream& in, std::string& line) {
    line.clear();
    bool any = false;
    for (int c = in.get(); c != std::char_traits<char>::eof(); c = in.get()) {
        any = true;
        if (c == '\n') return true;
        if (c == '\r') {
            if (in.peek() == '\n') in.get();
            return true;
        }
        line += static_cast<char>(c);
    }
    // False only when nothing was read, so a last line without a terminator is still returned, and
    // an empty line yields true with an empty result.
    return any;
}

} // namespace

std::uint32_t MaxBlockCount(int blockWidth) {
    // Block numbers and counts travel as two hexadecimal digits.
    static constexpr std::uint32_t kLimits[] = {1, 9, 99, 255};
    // Width 0 allows a single block; widths 1 to 3 allow 9, 99 and 255.
    return kLimits[std::clamp(blockWidth, 0, 3)];
}

std::string ShortenedLine(std::string_view line) {
    // A line over 72 characters becomes its first 67 plus " ...", 71 in all.
    if (line.size() > 72) return std::string(line.substr(0, 67)) + " ...";
    return std::string(line);
}

std::optional<TransferSwitches> ReadTransferSwitches(const SwitchSet& s, ErrorRecord& errors) {
    using namespace engine_error;
    auto fail = [&errors](std::uint16_t code) -> std::optional<TransferSwitches> {
        errors.SetError(code, false);
        return std::nullopt;
    };
    if (!s.HasSwitch('T')) return fail(kMissingT);
    if (!s.HasSwitch('F')) return fail(kMissingF);
    TransferSwitches sw;
    sw.fileName = s.SwitchValue('F');
    if (sw.fileName.empty()) return fail(kBadF);
    if (!s.HasSwitch('A')) return fail(kMissingA);
    const auto table = ReadHex(s.SwitchValue('T'));
    // An unreadable /T or one above FF leaves nothing to match, so it is also reported as kBadA.
    const auto fields = table && *table <= 0xFF
                            ? MatchFieldList(s.SwitchValue('A'), RecordDescription(*table))
                            : std::nullopt;
    if (!fields) return fail(kBadA);
    sw.table = static_cast<std::uint8_t>(*table);
    sw.fields = *fields;
    if (s.HasSwitch('C')) {
        const auto count = ReadDecimal(s.SwitchValue('C'));
        // With blockWidth 1, /C9 passes and /C10 fails.
        if (!count || *count > MaxBlockCount(sw.fields.blockWidth)) return fail(kBlockCount);
        sw.blockCount = *count;
    }
    // Without /M the empty value reads as 0, giving sub-address 00.
    const auto subAddress = ReadHex(s.SwitchValue('M'));
    if (!subAddress || *subAddress > 0xFF) return fail(kBadM);
    sw.subAddress = static_cast<std::uint8_t>(*subAddress);
    return sw;
}

// ---- sending ----

bool SendSession::Setup(std::uint32_t registerNumber, const SwitchSet& switches) {
    registerNumber_ = registerNumber;
    auto sw = ReadTransferSwitches(switches, errors_);
    if (!sw) {
        EndNotice(false);
        return false;
    }
    sw_ = std::move(*sw);
    // Without /C a single block is expected, so every line must carry block 1.
    count_ = sw_.blockCount.value_or(1);
    if (switches.HasSwitch('N')) {
        const auto n = ReadDecimal(switches.SwitchValue('N'));
        if (!n || *n > 0xFFFF) {
            fail(engine_error::kBadN);
            return false;
        }
        n_ = static_cast<std::uint16_t>(*n);
    }

    input_.open(sw_.fileName, std::ios::binary);
    if (!input_) {
        fail(engine_error::kFileOpen);
        return false;
    }
    std::string line;
    // All lines, blank ones included, are counted for the progress percentage; the stream is then
    // cleared of its end-of-file state and rewound.
    while (readLine(input_, line))
        ++totalLines_;
    input_.clear();
    input_.seekg(0);
    inputOpen_ = true;
    if (!output_.Quiet()) output_.ShowPcLine("Plik: " + sw_.fileName);
    // Loads the first nonblank line; a file holding only blank lines is refused as empty.
    advance();
    if (!current_) {
        fail(engine_error::kFileEmpty);
        return false;
    }
    return true;
}

void SendSession::advance() {
    current_.reset();
    if (!inputOpen_) return;
    std::string line;
    while (readLine(input_, line)) {
        ++linesRead_;
        if (!hasVisibleCharacter(line)) continue;
        if (!output_.Quiet()) {
            const double percent = 100.0 * static_cast<double>(linesRead_) / static_cast<double>(totalLines_);
            output_.ShowPcLine(formatText("%6.1f%% %s", {percent, ShortenedLine(line)}, NumberFormat::plain(),
                                          WidthUnit::Bytes));
        }
        // The line is kept in the register's character set, the form the line readers in
        // RecordLayout expect.
        current_ = output_.pages().PcToRegister(line);
        return;
    }
    closeInput();
    // Only a file read to its end is reported as ended.
    if (!output_.Quiet()) output_.ShowPcLine(kEndOfFile);
}

void SendSession::closeInput() {
    if (!inputOpen_) return;
    input_.close();
    inputOpen_ = false;
}

std::string SendSession::fail(std::uint16_t code) {
    Fail(code);
    state_ = State::Broken;
    // Returning an empty packet lets header and dataPacket return the failure directly as their
    // result.
    return {};
}

std::string SendSession::NextPacket(bool& last) {
    last = false;
    if (Broken()) return {};
    switch (state_) {
    case State::Opening:
        state_ = State::Header;
        // /M1F, for example, gives "/10-1F/".
        return Frame("/10-" + HexText(sw_.subAddress, 2) + "/");
    case State::Header:
        return header();
    case State::Data:
        return dataPacket(last);
    default:
        return {};
    }
}

std::string SendSession::header() {
    const int size = sw_.fields.recordSize;
    // The size must be positive because dataPacket divides by it, and must fit a packet's record
    // space so each packet holds at least one record.
    if (size <= 0 || size > kPacketRecordBytes) return fail(engine_error::kInternal);
    const auto block = current_ ? LineBlockNumber(sw_.fields, *current_) : std::nullopt;
    if (!block) return fail(engine_error::kBadInputData);
    // The first line of each block sets the block announced in the header, which also carries
    // count_ as the total.
    if (*block < 1 || *block > count_) return fail(engine_error::kBlockNumber);
    block_ = *block;
    BlockHeader h;
    h.table = sw_.table;
    h.n = n_;
    h.block = static_cast<std::uint8_t>(block_);
    h.count = static_cast<std::uint8_t>(count_);
    h.sizes = HeaderSizes(sw_.fields);
    state_ = State::Data;
    return Frame(BuildBlockHeader(h));
}

std::string SendSession::dataPacket(bool& last) {
    const FieldList& fields = sw_.fields;
    const std::size_t capacity = static_cast<std::size_t>(kPacketRecordBytes / fields.recordSize);
    DataPacket packet;
    bool blockEnds = false;
    while (!blockEnds && packet.records.size() < capacity) {
        const auto record = current_ ? ParseRecordLine(fields, *current_) : std::nullopt;
        // Each line must give exactly recordSize bytes and, when numbered, a number within 16
        // bits.
        if (!record || (fields.numbered && record->number > 0xFFFF) ||
            record->bytes.size() != static_cast<std::size_t>(fields.recordSize))
            return fail(engine_error::kBadInputData);
        if (packet.records.empty())
            packet.firstNumber = fields.numbered ? static_cast<std::uint16_t>(record->number) : 0;
        packet.records.push_back(record->bytes);
        advance();
        // A following line with a different or unreadable block number ends the block; an
        // unreadable one then fails in header with kBadInputData.
        blockEnds = !current_ || LineBlockNumber(fields, *current_) != block_;
        // A gap in numbering closes the packet but not the block, because the receiver numbers
        // records on from firstNumber: records 5, 6, 9 go as 5-6, then a packet starting at 9.
        if (fields.numbered && current_ && LineRecordNumber(fields, *current_) != record->number + 1) break;
    }
    packet.endOfBlock = blockEnds;
    // With no line left the send is done; a finished block returns to Header, while a full packet
    // or numbering gap stays in Data.
    if (!current_) {
        last = true;
        state_ = State::Done;
    } else if (blockEnds) {
        state_ = State::Header;
    }
    return Frame(BuildDataPayload(packet));
}

// ---- reading ----

bool ReadSession::Setup(std::uint32_t registerNumber, const SwitchSet& switches) {
    registerNumber_ = registerNumber;
    auto sw = ReadTransferSwitches(switches, errors_);
    if (!sw) {
        EndNotice(false);
        return false;
    }
    sw_ = std::move(*sw);
    std::optional<std::uint16_t> zMask;
    if (switches.HasSwitch('Z')) {
        zMask = LetterMask(switches.SwitchValue('Z'));
        if (!zMask) {
            Fail(engine_error::kBadZ);
            return false;
        }
    }
    // /T1A with no /M, /C or /R and with /o, for example, gives "/20-00/1A///".
    command_ = "/20-" + HexText(sw_.subAddress, 2) + "/" + HexText(sw_.table, 2) + "/";
    if (sw_.blockCount) command_ += HexText(*sw_.blockCount, 2);
    command_ += "/";
    command_ += switches.SwitchValue('R');
    command_ += "/";
    if (!switches.HasSwitch('o')) command_ += HexText(FieldMask(sw_.fields), 4) + "/";
    if (zMask) command_ += HexText(*zMask, 4) + "/";

    // Truncation happens here, before the command is sent, so the old content is gone even if the
    // read later fails.
    file_.open(sw_.fileName, std::ios::binary | std::ios::trunc);
    if (!file_) {
        Fail(engine_error::kFileOpen);
        return false;
    }
    fileOpen_ = true;
    if (!output_.Quiet()) output_.ShowPcLine("Plik: " + sw_.fileName);
    return true;
}

std::string ReadSession::NextPacket(bool& last) {
    last = false;
    // The command is the only packet, marked last; later calls return nothing.
    if (commandGiven_ || Broken()) return {};
    commandGiven_ = true;
    last = true;
    return Frame(command_);
}

bool ReadSession::refuse(std::uint16_t code) {
    Fail(code);
    return false;
}

bool ReadSession::TakeBlock(std::string_view block) {
    if (Ended() || !commandGiven_) return false;
    const auto payload = CheckReceived(block);
    if (!payload) return false;
    // Opening and BlockEnded expect a header; any other state expects data.
    const bool taken =
        state_ == State::Opening || state_ == State::BlockEnded ? takeHeader(*payload) : takeData(*payload);
    if (taken) Accepted();
    return taken;
}

bool ReadSession::takeHeader(std::string_view payload) {
    const auto h = ParseBlockHeader(payload);
    if (!h || h->table != sw_.table) return refuse(engine_error::kHeaderReceive);
    if (h->sizes != HeaderSizes(sw_.fields)) return refuse(engine_error::kHeaderSizes);
    const std::uint32_t limit = MaxBlockCount(sw_.fields.blockWidth);
    // The block number is checked only when lines carry block digits; the count always is.
    if (h->count > limit || (sw_.fields.blockWidth > 0 && h->block > limit))
        return refuse(engine_error::kBlockCount);
    block_ = h->block;
    state_ = State::HeaderTaken;
    return true;
}

bool ReadSession::takeData(std::string_view payload) {
    const auto packet = ParseDataPayload(payload, sw_.fields.recordSize);
    if (!packet) return refuse(engine_error::kPutPacket);
    // Every record is decoded before any is written, so a bad value leaves no
    // half-written block behind.
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < packet->records.size(); ++i) {
        // Consecutive numbers from firstNumber reproduce the numbering that dataPacket kept
        // unbroken within each packet.
        const LineRecord record{block_,
                                sw_.fields.numbered ? packet->firstNumber + static_cast<std::uint32_t>(i) : 0,
                                packet->records[i]};
        const auto line = FormatRecordLine(sw_.fields, record);
        if (!line) return refuse(engine_error::kBadDataType);
        lines.push_back(output_.pages().RegisterToPc(*line));
    }
    for (const std::string& line : lines) {
        file_ << line << '\n';
        // Flushing each line makes a write failure surface at that line, so linesWritten_ counts
        // only lines that reached the file.
        file_.flush();
        if (!file_) return refuse(engine_error::kFileWrite);
        ++linesWritten_;
        if (!output_.Quiet())
            output_.ShowPcLine(formatText("%7d %s", {linesWritten_, ShortenedLine(line)},
                                          NumberFormat::plain(), WidthUnit::Bytes));
    }
    // After a packet that ends its block, the next accepted block is read as a header.
    state_ = packet->endOfBlock ? State::BlockEnded : State::Data;
    return true;
}

void ReadSession::closeOutput() {
    if (!fileOpen_) return;
    file_.close();
    fileOpen_ = false;
    // The file is complete only when the link finished without a failure; a
    // broken or stopped read leaves a partial file that must not look whole.
    if (!output_.Quiet() && Ended() && !Broken()) output_.ShowPcLine(kEndOfFile);
}

} // namespace zelny
