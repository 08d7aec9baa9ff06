// Shared scaffolding for the engine's transfer tests: a display that keeps
// its lines, the output and error record of one run, and a scratch folder.
#pragma once

#include "engine/EngineErrors.h"
#include "engine/Switches.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace zelny::test {

struct RecordingDisplay : TLSHDisplay {
    std::vector<std::string> lines;
    void Reset() override { lines.clear(); }
    void AddLine(const std::string& text) override { lines.push_back(text); }
    void SetStatus(const std::string&) override {}
    int AddHistory(int) override { return 0; }
};

class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("zelny-engine-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string path(const std::string& name) const { return (dir / name).string(); }

    std::string writeFile(const std::string& name, const std::string& bytes) const {
        std::ofstream(path(name), std::ios::binary) << bytes;
        return path(name);
    }

    // A path as the parameter string carries it: in double quotes.
    static std::string quoted(const std::string& file) { return "\"" + file + "\""; }

    static std::string readFile(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    SwitchSet switches(const std::string& text) const {
        SwitchSet s;
        s.ParseSwitches(text);
        return s;
    }

    std::filesystem::path dir;
    RecordingDisplay display;
    EngineOutput output{&display};
    ErrorRecord errors{output};
};

} // namespace zelny::test
