#include "support/DocFixture.h"
#include "common/Errors.h"
#include "docfile/FileIo.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

using namespace zelny;
using namespace zelny::test;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> folderContent(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

void fillCodes(DocFixture& f, int n) {
    for (int i = 1; i <= n; ++i)
        f.code(i, "kod", 1, "1,5");
}

// Runs in a child process: the file size limit stands in for a full disk
// that stops the writing half-way. Exits 0 when the failure was reported.
void saveWithLittleRoom(const std::string& path) {
    std::signal(SIGXFSZ, SIG_IGN);
    DocFixture f;
    fillCodes(f, 2000);
    const rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    try {
        f.doc.SaveDocument(path, SectionCodes);
    } catch (const EZelnyFileError& e) {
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
    f.doc.SaveDocument(path, SectionCodes | SectionGroups);
    EXPECT_EQ(readBytes(path), f.doc.saveContent(SectionCodes | SectionGroups));
    EXPECT_EQ(f.doc.ScanSections(path), SectionGroups | SectionCodes);
    DocFixture g;
    g.doc.LoadDocument(path, 7, true);
    EXPECT_EQ(g.dm.MDKody.recordCount(), 3);
    EXPECT_EQ(folderContent(dir), std::vector<std::string>{"dok.ZTX"});
    fs::remove_all(dir);
}

TEST(SaveDocument, KeepsTheAccessRightsOfTheFileItReplaces) {
    const fs::path dir = scratchFolder("rights");
    const fs::path path = dir / "dok.ZTX";
    writeBytes(path, "old");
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
    EXPECT_EXIT(saveWithLittleRoom(path.string()), testing::ExitedWithCode(0), "");
    EXPECT_EQ(readBytes(path), "poprzednia wersja");
    EXPECT_EQ(folderContent(dir), std::vector<std::string>{"dok.ZTX"});
    fs::remove_all(dir);
}

TEST(SaveDocument, FileSystemFailuresArePolishMessages) {
    const fs::path dir = scratchFolder("missing");
    DocFixture f;
    const std::string missing = (dir / "brak" / "dok.ZTX").string();
    EXPECT_THROW(
        try { f.doc.SaveDocument(missing, 7); } catch (const EZelnyFileError& e) {
            EXPECT_EQ(std::string(e.what()),
                      "Nie można zapisać pliku \"" + missing + "\": nie ma takiego pliku ani folderu.");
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
    EXPECT_THROW(f.doc.ScanSections(dir.string()), EZelnyFileError);
    EXPECT_THROW(f.doc.SaveDocument(dir.string(), 7), EZelnyFileError);
    EXPECT_TRUE(fs::is_directory(dir));
    EXPECT_FALSE(f.dm.Loading);
    fs::remove_all(dir);
}

TEST(SaveDocument, WritesThroughASymbolicLink) {
    const fs::path dir = scratchFolder("link");
    writeBytes(dir / "real.ZTX", "old");
    fs::create_symlink("real.ZTX", dir / "link.ZTX");
    DocFixture f;
    fillCodes(f, 1);
    f.doc.SaveDocument((dir / "link.ZTX").string(), SectionCodes);
    EXPECT_TRUE(fs::is_symlink(dir / "link.ZTX"));
    EXPECT_EQ(readBytes(dir / "real.ZTX"), f.doc.saveContent(SectionCodes));
    fs::remove_all(dir);
}

TEST(FileIo, SplitLines) {
    EXPECT_EQ(splitLines("a\r\nb\n\r\nc"), (std::vector<std::string_view>{"a", "b", "", "c"}));
    EXPECT_EQ(splitLines("a\r\n"), (std::vector<std::string_view>{"a"}));
    EXPECT_EQ(splitLines("\r\n"), (std::vector<std::string_view>{""}));
    EXPECT_TRUE(splitLines("").empty());
}
