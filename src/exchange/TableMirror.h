#pragma once
// What the program knows the register holds: per table, each record as the
// line the register would be sent (so two records differ exactly when the
// register would store something different), with when and how it was
// learnt. The register operations keep it up to date after every successful
// read and send; the differential send compares a document with it.
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zelny {

// Record number -> its exchange-file line without counters.
using MirrorRecords = std::map<int, std::string>;

enum class MirrorSource { Read, Send };

struct MirrorState {
    std::string learntUtc;   // "2026-12-13T04:56:03Z"
    std::string learntLocal; // "2026-12-13 05:56:03"
    MirrorSource source = MirrorSource::Read;
    MirrorRecords records;
};

class TableMirror {
public:
    virtual ~TableMirror() = default;
    // index: 0 groups, 1 codes, 2 deposits. Nothing when the register's
    // table was never read or sent in full.
    virtual std::optional<MirrorState> load(int index) = 0;
    // The whole table is now known: after a read or a full send.
    virtual void replace(int index, const MirrorRecords& records, MirrorSource source) = 0;
    // Some records were sent or deleted. A table not known as a whole stays
    // unknown: a part of it says nothing about the rest.
    virtual void update(int index, const MirrorRecords& sent, const std::vector<int>& deleted) = 0;
};

// "odczyt z kasy 2026-12-13 05:56:03 (3 godz. temu)": how old the mirror is
// and where it came from, for the person to decide whether to read first.
std::string describeMirror(const MirrorState& state, const std::string& nowUtc);
// The present moment as "RRRR-MM-DDTGG:MM:SSZ".
std::string utcNowText();

} // namespace zelny
