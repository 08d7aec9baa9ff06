#pragma once
// Every read with counters kept in the sales history: the register's table
// turned into a reading and stored whole.
#include "data/Table.h"
#include "exchange/ReadingSink.h"
#include "history/HistoryStore.h"

#include <functional>
#include <string>

namespace zelny {

// The records of a register table (MDGrupyWKasie, MDKodyWKasie,
// MDKaucjeWKasie or an editor table of the same index) as a reading.
Reading readingOfTable(const Table& table, int index, const RegisterIdentity& source, const ReadingTime& time);

class HistoryArchive : public ReadingSink {
public:
    // identity: the register the line leads to at the time of the read.
    HistoryArchive(std::string path, std::function<RegisterIdentity()> identity)
        : path_(std::move(path)), identity_(std::move(identity)) {}

    void countersRead(int index, const Table& registerTable) override;

private:
    std::string path_;
    std::function<RegisterIdentity()> identity_;
};

} // namespace zelny
