/*
 * Shows the main window's modal prompts: open and save dialogs for .ztx documents, the load and
 * save choices, configuration, transmission settings and the about window. The two file dialogs
 * share one setup that sets the filter and suffix and starts at a given path. The save dialog
 * reopens until the chosen folder exists and the file is not read-only, reporting each refusal
 * through dialogs_.
 */
#include "gui/app/QtPrompts.h"

#include "gui/app/TFormAbout.h"
#include "gui/app/TFormKonfig.h"
#include "gui/app/TFormUstawienia.h"
#include "common/Format.h"
#include "gui/docfile/TFormWhatLoad.h"
#include "gui/docfile/TFormWhatSave.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace zelny {

namespace {

const char* Filter = "Pliki Zelny (*.ztx *.ZTX)";

// An empty path or one whose folder is missing opens the current folder with no name selected;
// "/data/a.ztx" with /data present opens /data with "a.ztx" selected.
void startAt(QFileDialog& dialog, const std::string& start) {
    const QFileInfo info(QString::fromStdString(start));
    if (start.empty() || !info.absoluteDir().exists()) {
        dialog.setDirectory(QDir::currentPath());
        return;
    }
    dialog.setDirectory(info.absolutePath());
    dialog.selectFile(info.fileName());
}

// What the open and save dialogs share: the document filter and extension,
// and the folder and name to start from.
void prepareDocumentDialog(QFileDialog& dialog, const char* name, QFileDialog::FileMode mode,
                           QFileDialog::AcceptMode accept, const std::string& start) {
    dialog.setObjectName(name);
    dialog.setNameFilter(Filter);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    // A name typed without an extension gets one: "raport" is returned as "raport.ztx".
    dialog.setDefaultSuffix("ztx");
    dialog.setFileMode(mode);
    dialog.setAcceptMode(accept);
    startAt(dialog, start);
}

} // namespace

QtPrompts::QtPrompts(Dialogs& dialogs, TFormWhatLoad& whatLoad, TFormWhatSave& whatSave, TFormKonfig& konfig,
                     TFormUstawienia& ustawienia)
    : dialogs_(dialogs), whatLoad_(whatLoad), whatSave_(whatSave), konfig_(konfig), ustawienia_(ustawienia) {}

std::optional<std::string> QtPrompts::openFileName(const std::string& start) {
    QFileDialog dialog(parent_, "Który plik mam wczytać ?");
    prepareDocumentDialog(dialog, "OpenDialog", QFileDialog::ExistingFile, QFileDialog::AcceptOpen, start);
    // A cancelled dialog or an empty selection gives no file name.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().first().toStdString();
}

std::optional<std::string> QtPrompts::saveFileName(const std::string& start) {
    QFileDialog dialog(parent_, "Jaki plik mam zapisać ?");
    prepareDocumentDialog(dialog, "SaveDialog", QFileDialog::AnyFile, QFileDialog::AcceptSave, start);
    // After a refusal the same dialog opens again, keeping its folder and name.
    for (;;) {
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
        const QString chosen = dialog.selectedFiles().first();
        const QFileInfo info(chosen);
        // For example a name typed into a folder that does not exist.
        if (!info.absoluteDir().exists()) {
            dialogs_.tell(formatText("Folder \"%s\" nie istnieje.", {info.absolutePath().toStdString()}),
                          Severity::Error);
        } else if (info.exists() && !info.isWritable()) {
            dialogs_.tell(formatText("Plik \"%s\" jest tylko do odczytu.", {chosen.toStdString()}),
                          Severity::Error);
        } else {
            return chosen.toStdString();
        }
    }
}

std::optional<LoadChoice> QtPrompts::whatToLoad(unsigned available) {
    return whatLoad_.choose(available);
}

unsigned QtPrompts::whatToSave(bool depositTable) {
    return whatSave_.choose(depositTable);
}

bool QtPrompts::configure() {
    // True only when the configuration window was accepted.
    return konfig_.exec() == QDialog::Accepted;
}

void QtPrompts::transmissionSettings() {
    ustawienia_.exec();
}

void QtPrompts::about() {
    // The about window is made on each call and destroyed when it closes.
    TFormAbout about(parent_);
    about.exec();
}

} // namespace zelny
