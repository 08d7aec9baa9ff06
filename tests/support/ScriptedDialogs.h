#pragma once
// A person whose transmissions are played by writing (or taking) the
// exchange file as the engine would.
#include "support/FakeDialogs.h"
#include "support/DocFixture.h"
#include "common/Cp1250.h"
#include "common/Errors.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace zelny::test {

// Each transmission records its parameters and the exchange file as the
// engine found it; a read writes the given register lines first; a failed
// one throws the silent abort as the communication window does.
class ScriptedDialogs : public FakeDialogs {
public:
    std::vector<std::string> parameters;
    std::vector<std::string> filesSeen;              // UTF-8, per transmission
    std::string registerLines;                       // UTF-8 lines, "\n" separated
    std::map<std::string, std::string> linesOfTable; // by "/T01" etc., else registerLines
    bool fail = false;

    void runTransmission(const std::string& p) override {
        parameters.push_back(p);
        const auto open = p.find("/F\""), close = p.find('"', open + 3);
        const std::string path = p.substr(open + 3, close - open - 3);
        filesSeen.push_back(std::filesystem::exists(path) ? fromCp1250(readBytes(path)) : "<brak>");
        if (fail) throw ESilentAbort();
        if (p.find("/XU") == std::string::npos) return;
        std::string lines = registerLines;
        for (const auto& [table, tableLines] : linesOfTable)
            if (p.find(table) != std::string::npos) lines = tableLines;
        std::string cp;
        std::size_t start = 0;
        while (start < lines.size()) {
            const auto nl = lines.find('\n', start);
            cp += toCp1250(lines.substr(start, nl - start)) + "\r\n";
            if (nl == std::string::npos) break;
            start = nl + 1;
        }
        writeBytes(path, cp);
    }
};

} // namespace zelny::test
