#include "gui/app/FileAssociation.h"

#include "gui/Icons.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

namespace zelny {

namespace {

const char* MimeType = "application/x-zelny4-ztx";

// Quotes a path for the Exec key of a desktop entry.
QString desktopExecQuoted(const QString& path) {
    QString quoted = path;
    for (const char* c : {"\\", "\"", "`", "$"})
        quoted.replace(c, QString("\\") + c);
    quoted.replace("\\", "\\\\"); // the desktop file's own string escaping doubles them again
    return "\"" + quoted + "\"";
}

// Returns 1 when written, 0 when already as wanted, -1 on failure.
int writeIfDifferent(const QString& path, const QByteArray& content) {
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == content) return 0;
    existing.close();
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) return -1;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
        return -1;
    return 1;
}

// Waits for the tool (briefly): it only runs when a file was written, that
// is on the first start or after the program moved.
void runIfPresent(const QString& program, const QStringList& arguments) {
    if (QStandardPaths::findExecutable(program).isEmpty()) return;
    QProcess tool;
    tool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    tool.start(program, arguments);
    if (!tool.waitForFinished(5000)) tool.kill();
    tool.waitForFinished(1000);
}

} // namespace

QString userDataHome() {
    const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    return xdg.isEmpty() ? QDir::homePath() + "/.local/share" : xdg;
}

bool RegisterDocumentType(const QString& dataHome, const QString& executablePath) {
    const QByteArray mime =
        QString("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                "  <mime-type type=\"%1\">\n"
                "    <comment>Plik Zelny 4</comment>\n"
                "    <icon name=\"zelny4\"/>\n"
                "    <glob pattern=\"*.ztx\"/>\n"
                "  </mime-type>\n"
                "</mime-info>\n")
            .arg(MimeType)
            .toUtf8();
    const QByteArray desktop = QString("[Desktop Entry]\n"
                                       "Type=Application\n"
                                       "Name=Zelny 4\n"
                                       "Comment=Program użytkownika kas\n"
                                       "Exec=%1 %f\n"
                                       "Icon=zelny4\n"
                                       "MimeType=%2;\n"
                                       "Terminal=false\n"
                                       "Categories=Office;\n")
                                   .arg(desktopExecQuoted(executablePath), MimeType)
                                   .toUtf8();

    const int mimeWritten = writeIfDifferent(dataHome + "/mime/packages/zelny4-ztx.xml", mime);
    const int desktopWritten = writeIfDifferent(dataHome + "/applications/zelny4.desktop", desktop);
    const int iconWritten =
        writeIfDifferent(dataHome + "/icons/hicolor/64x64/apps/zelny4.png", programIconPng(64));

    // The desktop reads its caches, not these files: refresh them when
    // something changed.
    if (mimeWritten == 1) runIfPresent("update-mime-database", {dataHome + "/mime"});
    if (desktopWritten == 1) runIfPresent("update-desktop-database", {dataHome + "/applications"});
    return mimeWritten >= 0 && desktopWritten >= 0 && iconWritten >= 0;
}

} // namespace zelny
