// Where the user's settings go on Linux: under XDG_CONFIG_HOME, else under
// HOME.
#include "app/SettingsStore.h"
#include "support/DocFixture.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>

using namespace zelny;
namespace fs = std::filesystem;

namespace {

// Checks that the default settings location is built from XDG_CONFIG_HOME when it is set, and from
// HOME plus ".config" when it is not. Both variables are saved first and put back at the end, so
// later tests in the same process see the environment they started with.
TEST(SettingsStorePlatform, FollowsXdgConfigHomeElseHome) {
    const fs::path dir = test::scratchFolder("xdg-folders");
    const auto saved = [](const char* name) {
        const char* v = std::getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    const auto restore = [](const char* name, const std::optional<std::string>& v) {
        if (v)
            ::setenv(name, v->c_str(), 1);
        else
            ::unsetenv(name);
    };
    const auto oldXdg = saved("XDG_CONFIG_HOME"), oldHome = saved("HOME");
    ::setenv("XDG_CONFIG_HOME", (dir / "xdg").c_str(), 1);
    ::setenv("HOME", (dir / "home").c_str(), 1);
    EXPECT_EQ(SettingsStore::platformDefault().location(),
              (dir / "xdg" / "KWOR S.C." / "Zelny 4.conf").string());
    ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(SettingsStore::platformDefault().location(),
              (dir / "home" / ".config" / "KWOR S.C." / "Zelny 4.conf").string());
    // EXPECT_EQ does not return on failure, so the restore runs even when a check above fails; a
    // variable that was absent before is unset again rather than left pointing into the scratch
    // folder.
    restore("XDG_CONFIG_HOME", oldXdg);
    restore("HOME", oldHome);
}

} // namespace
