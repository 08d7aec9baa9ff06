/*
 * Tests writing documents to disk and reading them back through the file layer. SaveDocument is
 * expected to replace the target only once the whole text is written, keeping its access rights,
 * following a symbolic link to a regular file, refusing any other kind of target, and clearing
 * temporary files left by finished processes. Failures surface as EZelnyFileError with exact
 * messages. readWholeFile and splitLines, the reading side, are checked for the inputs they accept
 * and the line ends they recognise. Two cases run in forked children, so a size limit or a
 * blocking pipe cannot affect the test process.
 */
#include "support/DocFixture.h"
#include "common/Errors.h"
#include "docfile/FileIo.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <csignal>
#include <functional>

using namespace zelny;
using namespace zelny::test;
namespace fs = std::filesystem;

namespace {

// Names are sorted so comparisons do not depend on directory order.
std::vector<std::string> folderContent(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Adds codes 1 to n, all named "kod" in group 1.
void fillCodes(DocFixture& f, int n) {
    for (int i = 1; i <= n; ++i)
        f.code(i, "kod", 1, "1,5");
}

// Runs in a child process: the file size limit stands in for a full disk
// that stops the writing half-way. Exits 0 when the failure was reported.
void saveWithLittleRoom(const std::string& path) {
    // SIGXFSZ would otherwise kill the process when the write crosses the limit; with it ignored
    // the write fails with an error that the save must report.
    std::signal(SIGXFSZ, SIG_IGN);
    DocFixture f;
    fillCodes(f, 2000);
    // 4096 bytes is far less than 2000 code lines need, so the limit is hit part way through the
    // file.
    const rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    try {
        f.doc.SaveDocument(path, SectionCodes);
    } catch (const EZelnyFileError& e) {
        // _Exit ends the child without running the test framework's cleanup; code 0 means the
        // exact too-large message, 2 another file error, 1 a save that did not fail.
        std::_Exit(e.what() == "Nie można zapisać pliku \"" + path + "\": plik jest za duży." ? 0 : 2);
    }
    std::_Exit(1);
}

} // namespace

TEST(SaveDocument, WritesThroughFilesAndReadsBack) {
    const fs::path dir = scratchFolder("save");
    DocFixture f;
    fillCodes(f, 3);
    const std::string path = (dir / "dok.ZTX").string();
    // Groups are chosen although the group table is empty, and the scan still reports both
    // sections, so an empty section keeps its header.
    f.doc.SaveDocument(path, SectionCodes | SectionGroups);
    EXPECT_EQ(readBytes(path), f.doc.saveContent(SectionCodes | SectionGroups));
    EXPECT_EQ(f.doc.ScanSections(path), SectionGroups | SectionCodes);
    DocFixture g;
    g.doc.LoadDocument(path, 7, true);
    EXPECT_EQ(g.dm.MDKody.recordCount(), 3);
    // Only the target remains in the folder, so no temporary file outlives the save.
    EXPECT_EQ(folderContent(dir), std::vector<std::string>{"dok.ZTX"});
    fs::remove_all(dir);
}

TEST(SaveDocument, KeepsTheAccessRightsOfTheFileItReplaces) {
    const fs::path dir = scratchFolder("rights");
    const fs::path path = dir / "dok.ZTX";
    writeBytes(path, "old");
    // Rights 0640 set on the old file must carry over to the file that replaces it.
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    DocFixture f;
    f.doc.SaveDocument(path.string(), SectionCodes);
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_NE(readBytes(path), "old");
    fs::remove_all(dir);
}

TEST(SaveDocument, AFailedWriteLeavesTheOldFileAndNoTemporaryFile) {
    const fs::path dir = scratchFolder("full");
    const fs::path path = dir / "dok.ZTX";
    writeBytes(path, "poprzednia wersja");
    // EXPECT_EXIT runs the save in a child; the old contents and the folder listing are checked in
    // the parent afterwards.
    EXPECT_EXIT(saveWithLittleRoom(path.string()), testing::ExitedWithCode(0), "");
    EXPECT_EQ(readBytes(path), "poprzednia wersja");
    EXPECT_EQ(folderContent(dir), std::vector<std::string>{"dok.ZTX"});
    fs::remove_all(dir);
}

TEST(SaveDocument, FileSystemFailuresArePolishMessages) {
    const fs::path dir = scratchFolder("missing");
    DocFixture f;
    // The parent folder "brak" does not exist, so both save and load fail with the no-such-file
    // message.
    const std::string missing = (dir / "brak" / "dok.ZTX").string();
    EXPECT_THROW(
        try { f.doc.SaveDocument(missing, 7); } catch (const EZelnyFileError& e) {
            EXPECT_EQ(std::string(e.what()),
                      "Nie można zapisać pliku \"" + missing + "\": nie ma takiego pliku ani folderu.");
            // Rethrown so that EXPECT_THROW also confirms the exception type.
            throw;
        },
        EZelnyFileError);
    EXPECT_THROW(
        try { f.doc.LoadDocument(missing, 7, true); } catch (const EZelnyFileError& e) {
            EXPECT_EQ(std::string(e.what()),
                      "Nie można otworzyć pliku \"" + missing + "\": nie ma takiego pliku ani folderu.");
            throw;
        },
        EZelnyFileError);
    // A folder can neither be scanned nor saved over, and the failed save leaves it in place and
    // the Loading flag clear.
    EXPECT_THROW(f.doc.ScanSections(dir.string()), EZelnyFileError);
    EXPECT_THROW(f.doc.SaveDocument(dir.string(), 7), EZelnyFileError);
    EXPECT_TRUE(fs::is_directory(dir));
    EXPECT_FALSE(f.dm.Loading);
    fs::remove_all(dir);
}

TEST(SaveDocument, WritesThroughASymbolicLink) {
    const fs::path dir = scratchFolder("link");
    writeBytes(dir / "real.ZTX", "old");
    // The link target is relative, so it resolves inside dir.
    fs::create_symlink("real.ZTX", dir / "link.ZTX");
    DocFixture f;
    fillCodes(f, 1);
    f.doc.SaveDocument((dir / "link.ZTX").string(), SectionCodes);
    // The link itself stays a link and the file it points to receives the content.
    EXPECT_TRUE(fs::is_symlink(dir / "link.ZTX"));
    EXPECT_EQ(readBytes(dir / "real.ZTX"), f.doc.saveContent(SectionCodes));
    fs::remove_all(dir);
}

TEST(FileIo, SplitLines) {
    // A line ends at CR LF or LF, so "b\n\r\n" gives "b" and then an empty line; a final line end
    // adds no empty line, and empty input gives no lines.
    EXPECT_EQ(splitLines("a\r\nb\n\r\nc"), (std::vector<std::string_view>{"a", "b", "", "c"}));
    EXPECT_EQ(splitLines("a\r\n"), (std::vector<std::string_view>{"a"}));
    EXPECT_EQ(splitLines("\r\n"), (std::vector<std::string_view>{""}));
    EXPECT_TRUE(splitLines("").empty());
}

TEST(FileIo, SplitLinesTakesCrLfAndCrAloneAsLineEnds) {
    // "\r\r" is two line ends with an empty line between them.
    EXPECT_EQ(splitLines("a\rb\r\rc\r"), (std::vector<std::string_view>{"a", "b", "", "c"}));
    EXPECT_EQ(splitLines("a\r\nb\rc\nd"), (std::vector<std::string_view>{"a", "b", "c", "d"}));
    EXPECT_EQ(splitLines("\r"), (std::vector<std::string_view>{""}));
}

namespace {

// Like errorOf in the document tests, but catches only EZelnyFileError.
std::string fileErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const EZelnyFileError& e) {
        return e.what();
    }
    return "";
}

// A process id that no process has any more.
pid_t finishedProcess() {
    // The child exits at once and waitpid reaps it, so the returned id names no running process.
    const pid_t child = fork();
    if (child == 0) std::_Exit(0);
    waitpid(child, nullptr, 0);
    return child;
}

} // namespace

// A save never replaces what is not a regular file: a pipe, a device, a
// folder, also when reached through a symbolic link.
TEST(SaveDocument, ATargetThatIsNoRegularFileIsRefusedAndKept) {
    const fs::path dir = scratchFolder("special");
    ASSERT_EQ(mkfifo((dir / "kolejka").c_str(), 0600), 0);
    fs::create_symlink("kolejka", dir / "do-kolejki");
    fs::create_directory(dir / "folder");
    fs::create_symlink("folder", dir / "do-folderu");
    const std::string fifo = (dir / "kolejka").string();
    // Messages about links name the resolved target through the canonical folder path.
    const std::string real = fs::canonical(dir).string();
    struct Case {
        std::string target, message;
    } cases[] = {
        {fifo, "Nie można zapisać pliku \"" + fifo + "\": to nie jest zwykły plik."},
        {(dir / "do-kolejki").string(), "Nie można zapisać pliku \"" + (dir / "do-kolejki").string() +
                                            "\": dowiązanie wskazuje \"" + real +
                                            "/kolejka\", a to nie jest zwykły plik."},
        {(dir / "folder").string(),
         "Nie można zapisać pliku \"" + (dir / "folder").string() + "\": to jest folder, nie plik."},
        {(dir / "do-folderu").string(), "Nie można zapisać pliku \"" + (dir / "do-folderu").string() +
                                            "\": dowiązanie wskazuje \"" + real +
                                            "/folder\", a to jest folder, nie plik."},
    };
    DocFixture f;
    fillCodes(f, 1);
    for (const Case& c : cases) {
        EXPECT_EQ(fileErrorOf([&] { f.doc.SaveDocument(c.target, SectionCodes); }), c.message);
        // checkSaveTarget gives the same refusal as SaveDocument; afterwards the fifo, the links
        // and the folder still exist and nothing new was created.
        EXPECT_EQ(fileErrorOf([&] { checkSaveTarget(c.target); }), c.message);
    }
    EXPECT_TRUE(fs::is_fifo(dir / "kolejka"));
    EXPECT_TRUE(fs::is_symlink(dir / "do-kolejki"));
    EXPECT_TRUE(fs::is_directory(dir / "folder"));
    EXPECT_EQ(folderContent(dir), (std::vector<std::string>{"do-folderu", "do-kolejki", "folder", "kolejka"}));
    // A missing target is made; a link to a regular file is followed.
    EXPECT_EQ(checkSaveTarget((dir / "nowy.ZTX").string()), (dir / "nowy.ZTX").string());
    fs::remove_all(dir);
}

// Runs in a child process under an alarm: a read that waits for a writer
// never returns. Exits 0 when the pipe was refused at once.
static void readAPipe(const std::string& path) {
    // alarm ends the child with SIGALRM after five seconds if opening the pipe blocks, which fails
    // the exit-code check instead of hanging the test.
    alarm(5);
    try {
        readWholeFile(path);
    } catch (const EZelnyFileError& e) {
        std::_Exit(e.what() == "Nie można otworzyć pliku \"" + path + "\": to nie jest zwykły plik." ? 0 : 2);
    }
    std::_Exit(1);
}

TEST(ReadWholeFile, OnlyARegularFileOfSaneSizeIsReadAndEveryReadErrorCounts) {
    const fs::path dir = scratchFolder("inputs");
    ASSERT_EQ(mkfifo((dir / "kolejka").c_str(), 0600), 0);
    EXPECT_EXIT(readAPipe((dir / "kolejka").string()), testing::ExitedWithCode(0), "");

    EXPECT_EQ(fileErrorOf([] { readWholeFile("/dev/zero"); }),
              "Nie można otworzyć pliku \"/dev/zero\": to nie jest zwykły plik.");
    // A document holds at most 3580 short records: 16 MB is far beyond.
    const fs::path big = dir / "duzy.ZTX";
    writeBytes(big, "");
    // One byte over kMaxInputSize is refused; exactly kMaxInputSize is read whole.
    fs::resize_file(big, kMaxInputSize + 1);
    EXPECT_EQ(fileErrorOf([&] { readWholeFile(big.string()); }),
              "Nie można odczytać pliku \"" + big.string() + "\": plik jest większy niż 16 MB.");
    fs::resize_file(big, kMaxInputSize);
    EXPECT_EQ(readWholeFile(big.string()).size(), kMaxInputSize);
    // A regular file whose reading fails (address 0 of our memory is not
    // mapped) is an error, never an empty file.
    EXPECT_EQ(fileErrorOf([] { readWholeFile("/proc/self/mem"); }),
              "Nie można odczytać pliku \"/proc/self/mem\": błąd wejścia/wyjścia.");
    // A file without a size of its own is read to its end.
    EXPECT_NE(readWholeFile("/proc/self/status").find("Pid:"), std::string::npos);
    fs::remove_all(dir);
}

TEST(SaveDocument, RemovesTemporaryFilesOfTheTargetLeftByFinishedProcesses) {
    const fs::path dir = scratchFolder("stale");
    const std::string dead = std::to_string(finishedProcess());
    const std::vector<std::string> left = {
        ".dok.ZTX." + dead + "-0.tmp",  // a save of dok.ZTX killed before its rename
        ".dok.ZTX." + dead + "-17.tmp", //
        ".dok.ZTX.1-0.tmp",             // its process still runs
        ".inny.ZTX." + dead + "-0.tmp", // another document's
        ".dok.ZTX.x-0.tmp",             // not one of ours
    };
    for (const std::string& name : left)
        writeBytes(dir / name, "część");
    DocFixture f;
    fillCodes(f, 1);
    f.doc.SaveDocument((dir / "dok.ZTX").string(), SectionCodes);
    // Only the two files of dok.ZTX from the finished process are removed; the one of a running
    // process (id 1), the one with a non-numeric id and another document's file all stay.
    EXPECT_EQ(folderContent(dir), (std::vector<std::string>{".dok.ZTX.1-0.tmp", ".dok.ZTX.x-0.tmp",
                                                            ".inny.ZTX." + dead + "-0.tmp", "dok.ZTX"}));
    fs::remove_all(dir);
}
