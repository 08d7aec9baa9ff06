/*
 * Keeps a copy of the three editor tables on disk while they hold unsaved changes.
 * RecoverySchedule tracks four things: pending and urgent changes, whether a document is on disk,
 * and the time of the last write. RecoveryFile feeds it from table observer callbacks and asks it
 * at each idle step whether to write or remove the document. Writes go through the DocumentStore
 * with all three sections. A save, a decline or program exit each settle the document, and at
 * start offer either loads a leftover document or renames it aside. Once declined_ is set, step
 * and atExit do nothing.
 */
#include "app/Recovery.h"

#include "app/MainFlow.h"
#include "common/Dialogs.h"
#include "common/Errors.h"
#include "common/Format.h"
#include "common/TimeParts.h"
#include "common/UserFolders.h"
#include "data/TDM.h"

#include <cstdio>
#include <filesystem>

namespace zelny {

namespace fs = std::filesystem;

namespace {
// The three sections, whatever the model offers: nothing typed is left out.
constexpr unsigned kAllSections = 0b111;
} // namespace

RecoverySchedule::Step RecoverySchedule::due(bool modified, Clock::time_point now) const {
    // With no unsaved changes, a document on disk is removed and otherwise nothing is done.
    if (!modified) return onDisk_ ? Step::Remove : Step::Nothing;
    // A document written with no change since needs no rewrite, however much time has passed.
    if (onDisk_ && !pending_) return Step::Nothing;
    // With kInterval at 30 s, a change 10 s after the last write waits another 20 s. A change
    // after tablesReplaced, or with lastWrite_ empty, is written at the next step.
    if (urgent_ || !lastWrite_ || now - *lastWrite_ >= kInterval) return Step::Write;
    return Step::Nothing;
}

void RecoverySchedule::written(Clock::time_point now) {
    onDisk_ = true;
    pending_ = urgent_ = false;
    lastWrite_ = now;
}

void RecoverySchedule::removed() {
    onDisk_ = false;
    pending_ = urgent_ = false;
    // Emptying lastWrite_ lets the first change after a removal be written without waiting for the
    // interval.
    lastWrite_.reset();
}

std::string keptAsideName(const std::tm& when) {
    char name[96];
    // tm_year counts from 1900 and tm_mon from 0, hence the offsets; for example, tm_mon 0 prints
    // as "01".
    std::snprintf(name, sizeof name, "odzysk-%04d%02d%02d-%02d%02d%02d.ztx", when.tm_year + 1900,
                  when.tm_mon + 1, when.tm_mday, when.tm_hour, when.tm_min, when.tm_sec);
    return name;
}

RecoveryFile::RecoveryFile(std::string path, DocumentStore& documents, TDM& dm)
    : path_(std::move(path)), documents_(documents), dm_(dm) {
    // The destructor unregisters from the same tables, so dm must still be alive when this object
    // is destroyed.
    for (Table* t : {&dm_.MDGrupy, &dm_.MDKody, &dm_.MDKaucje})
        t->addObserver(this);
}

RecoveryFile::~RecoveryFile() {
    for (Table* t : {&dm_.MDGrupy, &dm_.MDKody, &dm_.MDKaucje})
        t->removeObserver(this);
}

std::string RecoveryFile::defaultPath() {
    return (programDataFolder() / "odzysk.ztx").string();
}

bool RecoveryFile::exists() const {
    std::error_code ec;
    // With the error_code form, a path that cannot be checked counts as absent instead of
    // throwing.
    return fs::exists(path_, ec);
}

bool RecoveryFile::tablesIdle() const {
    // Any table in edit or insert, or with its controls disabled, makes the whole step wait.
    if (dm_.Loading) return false;
    for (const Table* t : {&dm_.MDGrupy, &dm_.MDKody, &dm_.MDKaucje})
        if (t->state() != TableState::Browse || t->controlsDisabled()) return false;
    return true;
}

void RecoveryFile::write(RecoverySchedule::Clock::time_point now) {
    std::error_code ec;
    // Errors creating the folder are ignored, and save still runs.
    fs::create_directories(fs::path(path_).parent_path(), ec);
    documents_.save(path_, kAllSections);
    schedule_.written(now);
}

void RecoveryFile::remove() {
    std::error_code ec;
    fs::remove(path_, ec);
    schedule_.removed();
}

void RecoveryFile::step(RecoverySchedule::Clock::time_point now) {
    // After a decline, nothing is written or removed again.
    if (declined_ || !tablesIdle()) return;
    switch (schedule_.due(dm_.Modified, now)) {
    case RecoverySchedule::Step::Nothing:
        break;
    case RecoverySchedule::Step::Remove:
        remove();
        break;
    case RecoverySchedule::Step::Write:
        try {
            write(now);
        } catch (const EZelnyError&) {
            // The disk may have room again by the next try; the data are
            // still in memory. Counting this as a write keeps the program
            // from retrying at every step.
            schedule_.written(now);
            // Calling changed() after written() marks the change as pending again, so the write is
            // retried kInterval after this failure instead of being dropped.
            schedule_.changed();
        }
        break;
    }
}

void RecoveryFile::atExit() {
    if (declined_) return;
    if (!dm_.Modified) {
        remove();
        return;
    }
    // The windows have stored what they could; a record still being edited
    // breaks a rule and cannot be written.
    for (Table* t : {&dm_.MDGrupy, &dm_.MDKody, &dm_.MDKaucje})
        if (t->state() != TableState::Browse) t->cancel();
    write(RecoverySchedule::Clock::now());
}

void RecoveryFile::saved() {
    remove();
}

void RecoveryFile::declined() {
    remove();
    declined_ = true;
}

std::string RecoveryFile::keepAside(const std::tm& when) {
    const fs::path folder = fs::path(path_).parent_path();
    const std::string name = keptAsideName(when);
    fs::path target = folder / name;
    std::error_code ec;
    // If the name is taken, ".ztx" (4 characters) is cut off and "-2", "-3" and so on are tried
    // until a free name is found.
    for (int n = 2; fs::exists(target, ec); ++n)
        target = folder / (name.substr(0, name.size() - 4) + "-" + std::to_string(n) + ".ztx");
    fs::rename(path_, target, ec);
    if (ec) {
        // Left where it is, it must not be covered by this run's writes.
        declined_ = true;
        throw EZelnyError(formatText("Nie można zapisać pliku \"%s\": %s.", {target.string(), ec.message()}));
    }
    // The document is gone from its path, so the schedule no longer counts one as on disk.
    schedule_.removed();
    return target.string();
}

void RecoveryFile::offer(Dialogs& dialogs) {
    if (!exists()) return;
    const auto answer = dialogs.ask(
        formatText("Program nie został poprawnie zamknięty. Czy odtworzyć niezapisane dane z %s?", {path_}),
        Severity::Confirmation);
    // The time of the offer names the kept-aside file, both after a refusal and after a failed
    // load.
    const std::time_t now = std::time(nullptr);
    const std::tm local = localTimeOf(now);
    if (answer != Dialogs::Answer::Yes) {
        keepAside(local);
        return;
    }
    try {
        unsigned sections = 0;
        dialogs.runWithWait("Sprawdzam zawartość pliku...",
                            [&] { sections = documents_.scanSections(path_); });
        // Every section found is loaded with deleteFirst set, on top of the template FirstShow
        // loaded before.
        dialogs.runWithWait("Wczytuję dane...", [&] { documents_.load(path_, sections, true); });
    } catch (const ESilentAbort&) {
        // What could not be read stays on disk for another look; the next
        // write must not cover it.
        keepAside(local);
        throw;
    }
    // The recovered data count as unsaved. Since the schedule treats the document as just written,
    // it is rewritten only after a change, and it is removed once the data are saved.
    dm_.Modified = true;
    schedule_.written(RecoverySchedule::Clock::now());
}

} // namespace zelny
