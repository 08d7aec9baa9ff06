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

// What the three editors' commands share: the data, the person at the
// screen, the locale's money format and the register operations of the
// editor's table.
template <class Operations> class EditorCommandsBase {
public:
    EditorCommandsBase(TDM& dm, const ModelProfile& profile, Dialogs& dialogs, const ExchangeFileNames& files,
                       NumberFormat numbers)
        : operations(dm, profile, dialogs, files), dm_(dm), dialogs_(dialogs), numbers_(numbers) {}

    Operations operations;

protected:
    TDM& dm_;
    Dialogs& dialogs_;
    NumberFormat numbers_;
};

class GroupCommands : public EditorCommandsBase<GroupOperations> {
public:
    using EditorCommandsBase::EditorCommandsBase;

    void Read(const AskReadChoice& ask);
    void Send(const AskSend& ask);
    void Check();
};

class CodeCommands : public EditorCommandsBase<CodeOperations> {
public:
    using EditorCommandsBase::EditorCommandsBase;

    void Read(const AskReadChoice& ask);
    void Send(const AskSend& ask);
    void SendSelected(const std::vector<Bookmark>& selection, const AskSend& ask);
    // Asks first: the register's codes cannot be brought back.
    void DeleteSelected(const std::vector<Bookmark>& selection);
    void Check();
};

class DepositCommands : public EditorCommandsBase<DepositOperations> {
public:
    using EditorCommandsBase::EditorCommandsBase;

    void Read(const AskReadChoice& ask);
    void Send(const AskSend& ask);
    void Check();
};

} // namespace zelny
