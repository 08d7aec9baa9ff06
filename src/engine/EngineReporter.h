#pragma once
// Hands the port's failure lines and history events to the engine's display.
#include "engine/CodePages.h"
#include "engine/EngineOutput.h"
#include "serial/PortReporter.h"

namespace zelny {

class EngineReporter final : public PortReporter {
public:
    EngineReporter(EngineOutput& output, TLSHDisplay* display) : output_(output), display_(display) {}
    void showLine(std::string_view line) override { output_.ShowLine(engineText(line)); }
    void showEvent(int event) override {
        if (display_) display_->AddHistory(event);
    }

private:
    EngineOutput& output_;
    TLSHDisplay* display_;
};

} // namespace zelny
