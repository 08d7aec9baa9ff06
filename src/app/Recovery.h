#pragma once
// The recovery document: while the editor tables hold unsaved changes they
// are also kept in "odzysk.ztx" in the user's data folder, so that a program
// that was killed gives them back at its next start.
#include "data/Table.h"

#include <chrono>
#include <ctime>
#include <optional>
#include <string>

namespace zelny {

class Dialogs;
class DocumentStore;
class TDM;

// When the recovery document is to be written or removed. Changes are
// written at most every kInterval; the first after a write goes at once, and
// so does a command that replaced whole tables.
class RecoverySchedule {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::seconds kInterval{30};

    enum class Step { Nothing, Write, Remove };

    // A record was added, changed or deleted.
    void changed() { pending_ = true; }
    // A command replaced whole tables (import, read, clear).
    void tablesReplaced() { pending_ = urgent_ = true; }
    // What is due at now, given whether the data hold unsaved changes.
    Step due(bool modified, Clock::time_point now) const;
    // The document now holds the tables as they are.
    void written(Clock::time_point now);
    void removed();

private:
    bool pending_ = false;
    bool urgent_ = false;
    bool onDisk_ = false;
    std::optional<Clock::time_point> lastWrite_;
};

// The name a recovery document is kept aside under: "odzysk-RRRRMMDD-GGMMSS.ztx".
std::string keptAsideName(const std::tm& when);

class RecoveryFile : private TableObserver {
public:
    // Watches the three editor tables of dm; documents reads and writes the
    // document (all three sections).
    RecoveryFile(std::string path, DocumentStore& documents, TDM& dm);
    ~RecoveryFile() override;
    RecoveryFile(const RecoveryFile&) = delete;
    RecoveryFile& operator=(const RecoveryFile&) = delete;

    // "$XDG_DATA_HOME/KWOR S.C./Zelny 4/odzysk.ztx" (~/.local/share without XDG_DATA_HOME).
    static std::string defaultPath();

    const std::string& path() const { return path_; }
    bool exists() const;

    // Writes or removes the document when the schedule says so. Nothing is
    // done while a record is being edited or a command holds the tables; a
    // write that fails is tried again after the interval.
    void step(RecoverySchedule::Clock::time_point now);
    // The program ends: unsaved data are written now (a record still being
    // edited is left out), otherwise the document goes.
    void atExit();
    // The data were saved: the document goes until the next change.
    void saved();
    // The user ends the program without saving: the document goes for good.
    void declined();

    // At start, the document left by a run that did not end normally is
    // offered: Tak loads it (the data then count as unsaved), anything else
    // keeps it aside under keptAsideName.
    void offer(Dialogs& dialogs);
    // Renames the document to keptAsideName(when) beside it (with "-2", "-3"
    // … when that name is taken); returns the new path.
    std::string keepAside(const std::tm& when);

private:
    void rowInserted(int) override { schedule_.changed(); }
    void rowRemoved(int) override { schedule_.changed(); }
    void rowChanged(int) override { schedule_.changed(); }
    void tableReset() override { schedule_.tablesReplaced(); }

    bool tablesIdle() const;
    void write(RecoverySchedule::Clock::time_point now);
    void remove();

    std::string path_;
    DocumentStore& documents_;
    TDM& dm_;
    RecoverySchedule schedule_;
    bool declined_ = false;
};

} // namespace zelny
