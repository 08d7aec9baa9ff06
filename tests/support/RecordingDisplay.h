/*
 * Keeps every call a progress display receives, counting resets and storing lines, statuses and
 * history events in order. AddHistory always returns 0.
 */
#pragma once
// A progress display that keeps everything it is shown.
#include "engine/EngineOutput.h"

#include <string>
#include <vector>

namespace zelny::testing {

class RecordingDisplay final : public TLSHDisplay {
public:
    void Reset() override { ++resets; }
    void AddLine(const std::string& text) override { lines.push_back(text); }
    void SetStatus(const std::string& text) override { statuses.push_back(text); }
    int AddHistory(int event) override {
        history.push_back(event);
        return 0;
    }

    int resets = 0;
    std::vector<std::string> lines;
    std::vector<std::string> statuses;
    std::vector<int> history;
};

} // namespace zelny::testing
