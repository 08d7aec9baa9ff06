#include "cli/TerminalDisplay.h"

#include "common/Cp1250.h"
#include "engine/CodePages.h"

#include <array>

namespace zelny::cli {

std::string displayTextToUtf8(char letter, std::string_view text) {
    if (letter == 'W' || letter == 'w') return fromCp1250(text);
    // Other code pages differ from ASCII only in the Polish letters: find
    // each byte's letter through the engine's own code page.
    static const std::array<const char*, 18> letters = {"Ą", "Ć", "Ę", "Ł", "Ń", "Ó", "Ś", "Ź", "Ż",
                                                        "ą", "ć", "ę", "ł", "ń", "ó", "ś", "ź", "ż"};
    const CodePages pages(letter);
    std::string utf8;
    for (const char c : text) {
        if (static_cast<unsigned char>(c) < 0x80) {
            utf8 += c;
            continue;
        }
        const std::string engine = pages.PcToEngine(std::string(1, c));
        const char* found = "\uFFFD";
        for (const char* l : letters)
            if (engineText(l) == engine) found = l;
        utf8 += found;
    }
    return utf8;
}

void TerminalDisplay::AddLine(const std::string& text) {
    out_ << displayTextToUtf8(letter_, text) << '\n' << std::flush;
}

} // namespace zelny::cli
