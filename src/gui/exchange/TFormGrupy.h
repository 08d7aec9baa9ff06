#pragma once
// The groups editor "Grupy".
#include "gui/exchange/TFormEditor.h"

namespace zelny {

class TFormGrupy : public TFormEditor {
    Q_OBJECT
public:
    explicit TFormGrupy(EditorContext context);

    // Rebuilds the VAT pick list from the model's letters.
    void updateVatPickList();

    GroupCommands commands;
    QAction *MIDodaj, *MIWstaw, *MIUsun, *MIUsunWszystkie, *MIOdczytaj, *MIWyslij, *MIWyslijZmiany, *MISprawdz, *MIEksportuj,
        *MIImportuj;

protected:
    void changeEvent(QEvent* event) override;
};

} // namespace zelny
