#pragma once
// A sales history in a scratch folder and readings made in a line.
#include "history/HistoryStore.h"
#include "support/DocFixture.h"

#include <string>
#include <utility>
#include <vector>

namespace zelny::test {

// "2026-03-14 20:00:00" with its value and quantity per record number.
struct TestReading {
    std::string local;
    std::vector<std::pair<int, std::int64_t>> values; // number, value in ten-thousandths
    std::string registerName = "Kasa 1";
    int table = 1;
};

inline Reading makeReading(const TestReading& t) {
    Reading r;
    r.takenLocal = t.local;
    r.takenUtc = t.local.substr(0, 10) + "T" + t.local.substr(11) + "Z";
    r.source.name = t.registerName;
    r.source.port = "COM1";
    r.source.model = "ER-A235P";
    r.table = t.table;
    for (const auto& [number, value] : t.values)
        r.records.push_back({number, "Kod " + std::to_string(number), 1, 10000, {value, value / 10, 0, 0}});
    return r;
}

struct HistoryFixture {
    std::filesystem::path dir;
    std::string path;

    explicit HistoryFixture(const std::string& name)
        : dir(scratchFolder(name)), path((dir / "historia.sqlite").string()) {}
    ~HistoryFixture() { std::filesystem::remove_all(dir); }

    std::unique_ptr<HistoryStore> open() const { return openHistoryStore(path); }
};

} // namespace zelny::test
