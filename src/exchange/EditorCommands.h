#pragma once
// What the groups, codes and deposits editors do, apart from their windows:
// adding a record after the current one, storing a pending edit, and the
// menu commands built on the read, send and delete steps. The windows pass
// in how they ask for the read and send choices.
#include "data/ModelProfile.h"
#include "data/TDM.h"
#include "common/Dialogs.h"
#include "common/Format.h"
#include "exchange/RegisterOperations.h"

#include <functional>
#include <optional>
#include <vector>

namespace zelny {

// Posts the table's record if it is being edited; a broken rule raises.
void StorePendingEdit(Table& table);

// Enter in an editor: a new record numbered one above the current one,
// left open for editing. False when nothing was added (the number would
// exceed the table's limit, or the next record already has it; the cursor
// then stays on that record).
bool AddGroup(TDM& dm, const ModelProfile& profile);
bool AddCode(TDM& dm, const ModelProfile& profile);
bool AddDeposit(TDM& dm);

// Asks before count codes are deleted in the register, "Nie" the default;
// true on "Tak".
bool ConfirmDeleteInRegister(Dialogs& dialogs, int count);

// The read dialog's answer (nothing when cancelled) and the send dialog's.
using AskReadChoice = std::function<std::optional<ReadChoice>()>;
using AskSend = std::function<bool()>;

// "Wyślij zmiany do kasy" of any editor: checks the whole table, sends only
// what the register does not hold as the editor has it (deleting the codes
// it lacks when deleteMissing), and offers a full send when the register's
// table is not known. sendAll is the editor's full send. True when the
// person went ahead (something may have been sent).
bool SendChangesCommand(Dialogs& dialogs, RegisterOperations& operations, int index, Table& editor,
                        const AskSend& ask, bool deleteMissing, const std::function<void()>& sendAll);
// Reads the table back and tells the person whether the register holds
// exactly the editor's table, listing the differences.
void VerifySentTable(Dialogs& dialogs, RegisterOperations& operations, int index);
// The editor's status line: "Stan kasy: z odczytu … (5 min temu)", or that
// it is not known.
std::string MirrorStatusLine(RegisterOperations& operations, int index);

// What the three editors' commands share: the data, the person at the
// screen, the locale's money format and the register operations of the
// editor's table.
template <class Operations, int Index> class EditorCommandsBase {
public:
    EditorCommandsBase(TDM& dm, const ModelProfile& profile, Dialogs& dialogs, const ExchangeFileNames& files,
                       NumberFormat numbers)
        : operations(dm, profile, dialogs, files), dm_(dm), dialogs_(dialogs), numbers_(numbers) {}

    Operations operations;
    // Whether the send dialog asked for the table to be read back after a
    // send; none: never.
    std::function<bool()> verifyChosen;

    // "Wyślij zmiany do kasy"; the full send comes from the editor's Send.
    void SendChanges(const AskSend& ask, bool deleteMissing) {
        if (SendChangesCommand(dialogs_, operations, Index, *dm_.TableByIndex(Index), ask, deleteMissing,
                               [this] { sendAll(); }))
            verifyIfChosen();
    }
    std::string MirrorStatus() { return MirrorStatusLine(operations, Index); }

protected:
    virtual void sendAll() = 0;
    virtual ~EditorCommandsBase() = default;
    // After a send the person asked to be checked.
    void verifyIfChosen() {
        if (verifyChosen && verifyChosen()) VerifySentTable(dialogs_, operations, Index);
    }

    TDM& dm_;
    Dialogs& dialogs_;
    NumberFormat numbers_;
};

class GroupCommands : public EditorCommandsBase<GroupOperations, 0> {
public:
    using EditorCommandsBase::EditorCommandsBase;

    void Read(const AskReadChoice& ask);
    void Send(const AskSend& ask);
    void Check();

protected:
    void sendAll() override;
};

class CodeCommands : public EditorCommandsBase<CodeOperations, 1> {
public:
    using EditorCommandsBase::EditorCommandsBase;

    void Read(const AskReadChoice& ask);
    void Send(const AskSend& ask);
    void SendSelected(const std::vector<Bookmark>& selection, const AskSend& ask);
    // Asks first: the register's codes cannot be brought back.
    void DeleteSelected(const std::vector<Bookmark>& selection);
    void Check();

protected:
    void sendAll() override;
};

class DepositCommands : public EditorCommandsBase<DepositOperations, 2> {
public:
    using EditorCommandsBase::EditorCommandsBase;

    void Read(const AskReadChoice& ask);
    void Send(const AskSend& ask);
    void Check();

protected:
    void sendAll() override;
};

} // namespace zelny
