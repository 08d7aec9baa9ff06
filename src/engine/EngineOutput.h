// Where the engine's lines go: the abstract progress display and the helper
// that converts the engine's texts (code page 852) to the display code page.
#pragma once

#include "engine/CodePages.h"

#include <string>
#include <string_view>

namespace zelny {

// The engine's progress display. Every text arrives in the display code page
// chosen by /L.
class TLSHDisplay {
public:
    virtual void Reset() = 0;
    virtual void AddLine(const std::string& text) = 0;
    virtual void SetStatus(const std::string& text) = 0;
    // Returns 1 when the history strip wrapped to its start, else 0.
    virtual int AddHistory(int event) = 0;
    virtual ~TLSHDisplay() = default;
};

// The engine's output for one run: the display (may be absent), the code
// pages chosen by /L and quiet mode.
class EngineOutput {
public:
    explicit EngineOutput(TLSHDisplay* display = nullptr) : display_(display) {}

    void SelectCodePage(char letter) { pages_ = CodePages(letter); }
    const CodePages& pages() const { return pages_; }

    void SetQuiet(bool quiet) { quiet_ = quiet; }
    bool Quiet() const { return quiet_; }

    // An engine text (code page 852), converted for the display.
    void ShowLine(std::string_view engineText);
    // A text already in the display code page (file lines).
    void ShowPcLine(std::string_view pcText);

private:
    TLSHDisplay* display_;
    CodePages pages_;
    bool quiet_ = false;
};

} // namespace zelny
