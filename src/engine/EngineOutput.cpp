/*
 * Forwards lines to the display if present, converting engine texts from code page 852 first.
 */
#include "engine/EngineOutput.h"

namespace zelny {

void EngineOutput::ShowLine(std::string_view engineText) {
    if (display_) display_->AddLine(pages_.EngineToPc(engineText));
}

void EngineOutput::ShowPcLine(std::string_view pcText) {
    if (display_) display_->AddLine(std::string(pcText));
}

} // namespace zelny
