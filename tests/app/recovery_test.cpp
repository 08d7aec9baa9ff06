// The recovery document: when it is written and removed, how it is offered
// at start and kept aside, over the real document reader and writer.
#include "app/DocumentFiles.h"
#include "app/Recovery.h"
#include "support/DocFixture.h"
#include "support/FlowFakes.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace zelny;
using namespace std::chrono_literals;
using Answer = Dialogs::Answer;
using Step = RecoverySchedule::Step;
namespace fs = std::filesystem;

namespace {

TEST(RecoverySchedule, WritesAtMostEveryIntervalAndAtOnceAfterATableCommand) {
    using Clock = RecoverySchedule::Clock;
    // A default time point; only the differences from it matter.
    const Clock::time_point t0{};
    RecoverySchedule s;
    EXPECT_EQ(s.due(false, t0), Step::Nothing); // nothing unsaved, nothing on disk

    // Marks unsaved changes since the last write.
    s.changed();
    EXPECT_EQ(s.due(true, t0), Step::Write); // the first change goes at once
    s.written(t0);
    // Nothing has changed since the write, so no write is due.
    EXPECT_EQ(s.due(true, t0 + 1s), Step::Nothing);

    s.changed();
    // The change comes after the write at t0. It is held until 30 seconds have passed, so it is
    // not written at 29s but is written at 30s.
    EXPECT_EQ(s.due(true, t0 + 29s), Step::Nothing);
    EXPECT_EQ(s.due(true, t0 + 30s), Step::Write);
    s.written(t0 + 30s);
    EXPECT_EQ(s.due(true, t0 + 90s), Step::Nothing); // no change since

    s.changed();
    s.tablesReplaced();
    // Only 1s after the write at 30s, yet a replaced table makes the write due at once.
    EXPECT_EQ(s.due(true, t0 + 31s), Step::Write); // import, read, clear: at once
    s.written(t0 + 31s);

    // False here means nothing is unsaved, while a file is still on disk, so it is due to be
    // removed.
    EXPECT_EQ(s.due(false, t0 + 32s), Step::Remove); // saved
    s.removed();
    // Once removed, nothing is due.
    EXPECT_EQ(s.due(false, t0 + 33s), Step::Nothing);
}

TEST(RecoverySchedule, KeptAsideNameCarriesDateAndTime) {
    // tm_year counts from 1900 and tm_mon from 0. Each field in the name is zero-padded to a fixed
    // width.
    std::tm when{};
    when.tm_year = 2026 - 1900;
    when.tm_mon = 0;
    when.tm_mday = 5;
    when.tm_hour = 7;
    when.tm_min = 3;
    when.tm_sec = 9;
    EXPECT_EQ(keptAsideName(when), "odzysk-20260105-070309.ztx");
}

// The folder is removed both before and after each test, so files left by an earlier run can never
// be offered.
class RecoveryFileTest : public ::testing::Test {
protected:
    RecoveryFileTest() {
        std::error_code ec;
        fs::remove_all(folder, ec);
        documents.file().registerConverter(0, standardConverter(0, NumberFormat::plain()));
    }
    ~RecoveryFileTest() override {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }

    // Adds and posts a record, then sets Modified as an edit in the window would.
    void typeGroup(int numer, const std::string& name) {
        dm.MDGrupy.append();
        dm.MDGrupy.setText("Numer", std::to_string(numer));
        dm.MDGrupy.setText("Nazwa", name);
        dm.MDGrupy.post();
        dm.Modified = true;
    }
    // Every file in the recovery folder except the recovery document itself, sorted.
    std::vector<std::string> keptAside() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(fs::path(path).parent_path()))
            if (e.path().filename() != "odzysk.ztx") names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path folder = test::scratchFolder(
        std::string("recovery-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // The folders in this path do not exist yet, so the first write must create them.
    std::string path = (folder / "KWOR S.C." / "Zelny 4" / "odzysk.ztx").string();
    ModelProfile profile;
    TDM dm{profile};
    DocumentFiles documents{dm, NumberFormat::plain()};
    test::FlowDialogs dialogs;
    // A real starting time; the tests then step forward by fixed offsets from it.
    const RecoverySchedule::Clock::time_point t0 = RecoverySchedule::Clock::now();
};

TEST_F(RecoveryFileTest, FollowsTheEditsAndGoesWhenSavedOrDeclined) {
    RecoveryFile recovery(path, documents, dm);
    recovery.step(t0);
    EXPECT_FALSE(recovery.exists()); // nothing typed yet

    typeGroup(1, "PIECZYWO");
    // The first change is written at once.
    recovery.step(t0);
    ASSERT_TRUE(recovery.exists());
    const std::string written = test::readBytes(path);
    EXPECT_NE(written.find("PIECZYWO"), std::string::npos);
    // All three section headers are written, even for the tables that are empty.
    for (const char* section : {"[Grupy]", "[Kody]", "[Kaucje]"})
        EXPECT_NE(written.find(section), std::string::npos) << section;

    // A record being edited is left alone: the write waits for it.
    dm.MDGrupy.edit();
    dm.MDGrupy.setText("Nazwa", "NABIAL");
    // The interval has passed, but the write waits. The record is not posted behind the editor's
    // back, and the file keeps its earlier bytes.
    recovery.step(t0 + 60s);
    EXPECT_EQ(dm.MDGrupy.state(), TableState::Edit);
    EXPECT_EQ(test::readBytes(path), written);
    dm.MDGrupy.post();
    // Once the record is posted, the next step writes it.
    recovery.step(t0 + 61s);
    EXPECT_NE(test::readBytes(path).find("NABIAL"), std::string::npos);

    // A command that empties or replaces a table is written at once.
    typeGroup(2, "MIESO");
    recovery.step(t0 + 62s);
    // Only 1s after the write at 61s, so the new group waits.
    EXPECT_EQ(test::readBytes(path).find("MIESO"), std::string::npos); // within the interval
    dm.MDGrupy.clear();
    // Clearing a table is written at once, and the earlier name disappears from the file.
    recovery.step(t0 + 63s);
    EXPECT_EQ(test::readBytes(path).find("NABIAL"), std::string::npos);

    // Saved: gone; the next change brings it back.
    dm.Modified = false;
    // Must follow clearing Modified, since saved() removes the file that holds the unsaved state.
    recovery.saved();
    EXPECT_FALSE(recovery.exists());
    typeGroup(2, "MIESO");
    // Saving does not stop the recovery; the next change writes the file again.
    recovery.step(t0 + 64s);
    EXPECT_TRUE(recovery.exists());

    // Ending without saving: gone for good.
    recovery.declined();
    EXPECT_FALSE(recovery.exists());
    typeGroup(3, "RYBY");
    recovery.step(t0 + 200s);
    recovery.atExit();
    EXPECT_FALSE(recovery.exists());
}

TEST_F(RecoveryFileTest, EndingWritesUnsavedDataAndRemovesASavedState) {
    {
        RecoveryFile recovery(path, documents, dm);
        typeGroup(1, "PIECZYWO");
        recovery.step(t0);
        typeGroup(2, "NAPOJE"); // within the interval: not yet on disk
        // 1s after the first write, so the second group stays in memory only.
        recovery.step(t0 + 1s);
        EXPECT_EQ(test::readBytes(path).find("NAPOJE"), std::string::npos);
        // At exit, the unsaved data are written whatever the interval.
        recovery.atExit();
        EXPECT_NE(test::readBytes(path).find("NAPOJE"), std::string::npos);
    }
    dm.Modified = false;
    RecoveryFile recovery(path, documents, dm);
    // A new recovery over saved data removes the leftover file at exit.
    recovery.atExit();
    EXPECT_FALSE(recovery.exists());
}

TEST_F(RecoveryFileTest, OfferedAtStartTakLoadsNieKeepsAside) {
    {
        // The scope ends without atExit, as a killed program would, so the file stays on disk.
        RecoveryFile killed(path, documents, dm);
        typeGroup(1, "PIECZYWO");
        typeGroup(2, "NAPOJE");
        killed.step(t0);
    }
    const std::string left = test::readBytes(path);
    // Empties the table so the records that come back must come from the file.
    dm.MDGrupy.clear();
    dm.Modified = false;

    RecoveryFile recovery(path, documents, dm);
    dialogs.answers = {Answer::Yes};
    recovery.offer(dialogs);
    ASSERT_EQ(dialogs.questions.size(), 1u);
    EXPECT_EQ(dialogs.questions[0].text,
              "Program nie został poprawnie zamknięty. Czy odtworzyć niezapisane dane z " + path + "?");
    EXPECT_EQ(dm.MDGrupy.recordCount(), 2);
    // Loaded data count as unsaved, so the file stays as their copy.
    EXPECT_TRUE(dm.Modified);
    EXPECT_TRUE(recovery.exists()); // still the copy of what is unsaved

    // Nie (or closing the question) keeps it aside, twice in one second too.
    for (const Answer a : {Answer::No, Answer::Cancel}) {
        // Rewritten each round because each refusal moves the file away.
        test::writeBytes(path, left);
        dialogs.answers = {a};
        recovery.offer(dialogs);
        EXPECT_FALSE(recovery.exists());
    }
    const auto aside = keptAside();
    // Two refusals within the same second still give two distinct names.
    ASSERT_EQ(aside.size(), 2u);
    for (const std::string& name : aside) {
        EXPECT_EQ(name.rfind("odzysk-", 0), 0u) << name;
        EXPECT_EQ(test::readBytes(folder / "KWOR S.C." / "Zelny 4" / name), left);
    }
    EXPECT_EQ(dm.MDGrupy.recordCount(), 2); // Nie loads nothing
}

TEST_F(RecoveryFileTest, ADamagedDocumentIsShownAndKeptAside) {
    fs::create_directories(fs::path(path).parent_path());
    // The first field of the row is not a number, so reading fails after the header.
    test::writeBytes(path, DocumentFile::headerLine(0, dm.MDGrupy) + "\r\nXX,PIECZYWO,\r\n");
    RecoveryFile recovery(path, documents, dm);
    dialogs.answers = {Answer::Yes};
    // The message is shown before ESilentAbort is thrown, and the damaged file is moved aside
    // rather than left to be offered again.
    EXPECT_THROW(recovery.offer(dialogs), ESilentAbort);
    EXPECT_FALSE(dialogs.messages.empty());
    EXPECT_FALSE(recovery.exists());
    EXPECT_EQ(keptAside().size(), 1u);
}

} // namespace
