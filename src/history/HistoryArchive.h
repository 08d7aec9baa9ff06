#pragma once
// Every read with counters kept in the sales history: the register's table
// turned into a reading and stored whole.
#include "data/ModelProfile.h"
#include "data/Table.h"
#include "exchange/ReadingSink.h"
#include "history/HistoryStore.h"

#include <functional>
#include <string>

namespace zelny {

// The records of a register table (MDGrupyWKasie, MDKodyWKasie,
// MDKaucjeWKasie or an editor table of the same index) as a reading.
Reading readingOfTable(const Table& table, int index, const RegisterIdentity& source, const ReadingTime& time);

// The register at the end of the line: its name in the shop when it has
// one, the port and the model's caption ("ER-A235P wersja A"). The program
// addresses register number 1.
RegisterIdentity registerIdentityOf(std::string name, std::string port, const ModelConfig& model);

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
