#pragma once
// The engine's progress display on a terminal: every line as it is shown,
// converted from the display code page (/L) to UTF-8.
#include "engine/EngineOutput.h"

#include <ostream>
#include <string>
#include <string_view>

namespace zelny::cli {

// A text of the display code page chosen by the /L letter, in UTF-8.
std::string displayTextToUtf8(char letter, std::string_view text);

class TerminalDisplay : public TLSHDisplay {
public:
    TerminalDisplay(char letter, std::ostream& out) : letter_(letter), out_(out) {}

    void Reset() override {}
    void AddLine(const std::string& text) override;
    void SetStatus(const std::string&) override {} // "KONIEC." comes as a line too
    int AddHistory(int) override { return 0; }

private:
    char letter_;
    std::ostream& out_;
};

} // namespace zelny::cli
