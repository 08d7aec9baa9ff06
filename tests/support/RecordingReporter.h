#pragma once
// Keeps every line and history event the port reports.
#include "serial/PortReporter.h"

#include <string>
#include <vector>

namespace zelny::testing {

class RecordingReporter final : public PortReporter {
public:
    void showLine(std::string_view line) override { lines.emplace_back(line); }
    void showEvent(int event) override { events.push_back(event); }

    std::vector<std::string> lines;
    std::vector<int> events;
};

} // namespace zelny::testing
