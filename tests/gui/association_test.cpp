// The desktop's association of .ZTX documents with the program.
#include "gui/app/FileAssociation.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zelny;

namespace {

// The file's content as UTF-8, or an empty string when it cannot be opened, so the contains checks
// fail instead of throwing.
QString read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

TEST(FileAssociation, WritesTheMimeTypeDesktopEntryAndIcon) {
    QTemporaryDir data;
    // RegisterDocumentType(data folder, program path) writes the MIME package, the desktop entry
    // and a 64x64 icon under the data folder; the path with a space appears quoted in Exec.
    ASSERT_TRUE(RegisterDocumentType(data.path(), "/opt/Zelny 4/zelny4"));
    const QString mime = read(data.path() + "/mime/packages/zelny4-ztx.xml");
    EXPECT_TRUE(mime.contains("<comment>Plik Zelny 4</comment>"));
    EXPECT_TRUE(mime.contains("<glob pattern=\"*.ztx\"/>"));
    const QString desktop = read(data.path() + "/applications/zelny4.desktop");
    EXPECT_TRUE(desktop.contains("Exec=\"/opt/Zelny 4/zelny4\" %f\n")) << desktop.toStdString();
    EXPECT_TRUE(desktop.contains("MimeType=application/x-zelny4-ztx;\n"));
    EXPECT_TRUE(desktop.contains("Icon=zelny4\n"));
    EXPECT_GT(QFileInfo(data.path() + "/icons/hicolor/64x64/apps/zelny4.png").size(), 100);
}

TEST(FileAssociation, RewritesOnlyWhatDiffers) {
    QTemporaryDir data;
    ASSERT_TRUE(RegisterDocumentType(data.path(), "/usr/bin/zelny4"));
    const QString desktopPath = data.path() + "/applications/zelny4.desktop";
    // The desktop entry's time is taken, and the MIME file overwritten, before the second call.
    const QDateTime first = QFileInfo(desktopPath).lastModified();
    QFile mime(data.path() + "/mime/packages/zelny4-ztx.xml");
    ASSERT_TRUE(mime.open(QIODevice::WriteOnly));
    mime.write("stare");
    mime.close();

    // With the same program path the unchanged desktop entry is not rewritten, while the
    // overwritten MIME file is written again.
    ASSERT_TRUE(RegisterDocumentType(data.path(), "/usr/bin/zelny4"));
    EXPECT_EQ(QFileInfo(desktopPath).lastModified(), first);
    EXPECT_TRUE(read(mime.fileName()).contains("Plik Zelny 4"));

    // A moved program updates its entry.
    ASSERT_TRUE(RegisterDocumentType(data.path(), "/home/ja/bin/zelny4"));
    EXPECT_TRUE(read(desktopPath).contains("Exec=\"/home/ja/bin/zelny4\" %f"));
}

TEST(FileAssociation, QuotesSpecialCharactersOfThePath) {
    QTemporaryDir data;
    // For /a"b$c/zelny4 the file holds Exec="/a\\"b\\$c/zelny4" %f.
    ASSERT_TRUE(RegisterDocumentType(data.path(), "/a\"b$c/zelny4"));
    // Escaped once for the Exec quoting and once more for the desktop file's string escapes.
    EXPECT_TRUE(
        read(data.path() + "/applications/zelny4.desktop").contains("Exec=\"/a\\\\\"b\\\\$c/zelny4\" %f"));
}

TEST(FileAssociation, AnUnwritableFolderIsReportedNotFatal) {
    QTemporaryDir data;
    // A plain file takes the place of the data folder, so nothing can be created under it, and the
    // call returns false instead of throwing.
    QFile blocker(data.path() + "/plik");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(RegisterDocumentType(data.path() + "/plik", "/usr/bin/zelny4"));
}

} // namespace
