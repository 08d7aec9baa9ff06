// What a register is known to hold: replaced by a read or a full send,
// updated by a partial one only when the whole table is known, kept per
// register and table; and how its age is told.
#include "history/RegisterMirror.h"
#include "HistoryFixture.h"

#include <gtest/gtest.h>

namespace zelny::test {
namespace {

struct MirrorFixture : HistoryFixture {
    RegisterIdentity identity{"", "/dev/ttyUSB0", 1, "ER-A277P"};
    ReadingTime now{"2026-03-01T10:00:00Z", "2026-03-01 11:00:00"};
    RegisterMirror mirror{path, [this] { return identity; }, [this] { return now; }};

    explicit MirrorFixture(const std::string& name) : HistoryFixture(name) {}
};

TEST(RegisterMirror, AFullTableIsReplacedAndPartsUpdateOnlyAKnownTable) {
    MirrorFixture f("mirror");
    // A part of an unknown table says nothing about the rest of it.
    f.mirror.update(1, {{7, "siedem"}}, {});
    EXPECT_FALSE(f.mirror.load(1));

    f.mirror.replace(1, {{1, "jeden"}, {2, "dwa"}, {3, "trzy"}}, MirrorSource::Read);
    auto state = f.mirror.load(1);
    ASSERT_TRUE(state);
    EXPECT_EQ(state->source, MirrorSource::Read);
    EXPECT_EQ(state->learntLocal, "2026-03-01 11:00:00");
    EXPECT_FALSE(f.mirror.load(0)); // another table of the same register

    f.now = {"2026-03-01T12:00:00Z", "2026-03-01 13:00:00"};
    f.mirror.update(1, {{2, "DWA"}, {4, "cztery"}}, {3});
    state = f.mirror.load(1);
    ASSERT_TRUE(state);
    EXPECT_EQ(state->records, (MirrorRecords{{1, "jeden"}, {2, "DWA"}, {4, "cztery"}}));
    EXPECT_EQ(state->source, MirrorSource::Send);
    EXPECT_EQ(state->learntUtc, "2026-03-01T12:00:00Z");

    // A full send replaces everything.
    f.mirror.replace(1, {{9, "dziewięć"}}, MirrorSource::Send);
    EXPECT_EQ(f.mirror.load(1)->records, (MirrorRecords{{9, "dziewięć"}}));

    // The same line through another port, or under a name, is another register.
    f.identity.port = "/dev/ttyUSB1";
    EXPECT_FALSE(f.mirror.load(1));
    f.identity = {"Sklep", "/dev/ttyUSB0", 1, "ER-A277P"};
    EXPECT_FALSE(f.mirror.load(1));
}

TEST(RegisterMirror, DescribesItsSourceAndAge) {
    const struct {
        MirrorSource source;
        const char* learnt;
        const char* now;
        const char* text;
    } cases[] = {
        {MirrorSource::Read, "2026-03-01T10:00:00Z", "2026-03-01T10:00:30Z",
         "stan kasy z odczytu L (przed chwilą)"},
        {MirrorSource::Send, "2026-03-01T10:00:00Z", "2026-03-01T10:42:00Z", "stan kasy z wysłania L (42 min temu)"},
        {MirrorSource::Read, "2026-02-28T23:00:00Z", "2026-03-01T04:00:00Z", "stan kasy z odczytu L (5 godz. temu)"},
        {MirrorSource::Read, "2024-02-28T10:00:00Z", "2024-03-02T10:00:00Z", "stan kasy z odczytu L (3 dni temu)"},
        // A clock set back, or a time that cannot be read: no age at all.
        {MirrorSource::Read, "2026-03-01T10:00:00Z", "2026-03-01T09:00:00Z", "stan kasy z odczytu L"},
        {MirrorSource::Read, "wczoraj", "2026-03-01T09:00:00Z", "stan kasy z odczytu L"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(describeMirror({c.learnt, "L", c.source, {}}, c.now), c.text) << c.learnt << " " << c.now;
}

} // namespace
} // namespace zelny::test
