/*
 * Runs the main window's commands against the dialogs, prompts, document store, data module and
 * configuration it is given. FirstShow runs once: the first-run prompts or ApplyConfiguration,
 * then the model's template, then the recovery offer, then any command-line document. Loading
 * first scans a file for its sections and then reads them, and saving writes the chosen sections;
 * both run behind a wait window. documentName_, sectionSet_ and deleteFirst_ keep the last
 * choices. A save clears TDM's Modified flag and tells the recovery file, and CloseQuery uses that
 * flag to decide whether to ask before closing.
 */
#include "app/MainFlow.h"

#include "app/Configuration.h"
#include "app/Recovery.h"
#include "data/ModelProfile.h"
#include "data/TDM.h"
#include "common/Errors.h"
#include "docfile/LoadChoice.h"

namespace zelny {

MainFlow::MainFlow(Dialogs& dialogs, MainPrompts& prompts, DocumentStore& documents, TDM& dm,
                   Configuration& configuration, std::string programDir)
    : dialogs_(dialogs), prompts_(&prompts), documents_(documents), dm_(dm), configuration_(configuration),
      programDir_(std::move(programDir)) {}

std::string MainFlow::templatePath() const {
    // The two are joined as plain text with no separator added between them.
    return programDir_ + configuration_.profile().TemplateFile;
}

void MainFlow::FirstShow() {
    if (shownOnce_) return;
    shownOnce_ = true;
    if (configuration_.firstRun()) {
        prompts_->about();
        dialogs_.tell("To jest Twoje pierwsze uruchomienie programu. Za chwilę będziesz musiał podać dane "
                      "dotyczące parametrów transmisji i konfiguracji kasy. Teraz naciśnij OK.",
                      Severity::Information);
        prompts_->transmissionSettings();
        prompts_->configure();
    } else {
        configuration_.ApplyConfiguration();
    }
    // The template is always loaded with deleteFirst_ set, whatever an earlier choice left there.
    deleteFirst_ = true;
    bool loaded = false;
    try {
        LoadTemplate(templatePath());
        loaded = true;
    } catch (const ESilentAbort&) {
        // Already shown; the program goes on with what was read.
    }
    // Clearing the name keeps the template's path from becoming the start of the save dialog.
    // Modified is cleared only after a full template load, so a read that was cut short still
    // counts as unsaved.
    documentName_.clear();
    if (loaded) dm_.Modified = false;
    if (recovery_) {
        try {
            recovery_->offer(dialogs_);
        } catch (const ESilentAbort&) {
            // Shown; the document was kept aside and the program goes on.
        }
    }
    if (!startupDocument_.empty()) OpenDocument(startupDocument_);
}

void MainFlow::LoadTemplate(const std::string& path) {
    documentName_ = path;
    unsigned sections = 0;
    // The scanned set is passed to load unchanged, so the template loads every known section it
    // holds.
    dialogs_.runWithWait("Sprawdzam zawartość pliku...", [&] { sections = documents_.scanSections(path); });
    dialogs_.runWithWait("Wczytuję dane...", [&] { documents_.load(path, sections, deleteFirst_); });
}

void MainFlow::Wczytaj() {
    const auto name = prompts_->openFileName(documentName_);
    if (!name) return;
    OpenDocument(*name);
}

void MainFlow::OpenDocument(const std::string& fileName) {
    documentName_ = fileName;
    unsigned available = 0;
    dialogs_.runWithWait("Sprawdzam zawartość pliku...",
                         [&] { available = documents_.scanSections(fileName); });
    // A scan result of 0 means none of the known sections is present, and the load dialog is never
    // opened.
    if (available == 0) {
        dialogs_.tell("W tym pliku nie ma danych, które mógłbym wczytać.", Severity::Information);
        return;
    }
    const auto choice = prompts_->whatToLoad(available);
    if (!choice) return;
    // The choice is stored before the load runs, so it is kept even if load throws.
    sectionSet_ = choice->sections;
    deleteFirst_ = choice->deleteFirst;
    dialogs_.runWithWait("Wczytuję dane...", [&] { documents_.load(fileName, sectionSet_, deleteFirst_); });
}

bool MainFlow::saveAs(unsigned sections) {
    const auto name = prompts_->saveFileName(documentName_);
    if (!name) return false;
    documentName_ = *name;
    sectionSet_ = sections;
    // The name and section set are updated before saving. If save throws, the exception leaves
    // here with Modified still set and the recovery file not told.
    dialogs_.runWithWait("Zapisuję dane...", [&] { documents_.save(*name, sections); });
    dm_.Modified = false;
    if (recovery_) recovery_->saved();
    return true;
}

void MainFlow::Zapisz() {
    const unsigned sections = prompts_->whatToSave(configuration_.profile().DepositTable);
    if (sections == 0) return;
    saveAs(sections);
}

void MainFlow::Konfiguracja() {
    const auto answer = dialogs_.askDestructive(
        "Zmiana konfiguracji. Wszystkie dane zostaną skasowane.\r\nCzy chcesz kontynuować ?",
        Severity::Warning, Dialogs::Choices::YesNoCancel);
    // Only Yes goes on; No and Cancel both leave the data untouched.
    if (answer != Dialogs::Answer::Yes) return;
    if (!prompts_->configure()) return;
    // After an accepted configuration the template is reloaded, using deleteFirst_ as the last
    // load left it.
    LoadTemplate(templatePath());
}

void MainFlow::Ustawienia() {
    prompts_->transmissionSettings();
}

void MainFlow::About() {
    prompts_->about();
}

bool MainFlow::CloseQuery() {
    if (!dm_.Modified) return true;
    const auto answer =
        dialogs_.ask("Czy przed wyjściem z programu chcesz zapisać dane ?", Severity::Confirmation);
    if (answer == Dialogs::Answer::Cancel) return false;
    if (answer == Dialogs::Answer::No) {
        // Declining removes the recovery document and stops any further writes of it, so the next
        // start has nothing to offer.
        if (recovery_) recovery_->declined();
        return true;
    }
    const unsigned sections = prompts_->whatToSave(configuration_.profile().DepositTable);
    // A cancelled section choice keeps the program open.
    if (sections == 0) return false;
    try {
        return saveAs(sections);
    } catch (const ESilentAbort&) {
        return false; // the failure was shown; the data stay for another try
    }
}

} // namespace zelny
