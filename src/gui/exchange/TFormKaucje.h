/*
 * Declares the deposits editor window, with its DepositCommands and menu actions public so callers
 * can reach them.
 */
#pragma once
// The deposits editor "Kaucje".
#include "gui/exchange/TFormEditor.h"

namespace zelny {

class TFormKaucje : public TFormEditor {
    Q_OBJECT
public:
    explicit TFormKaucje(EditorContext context);

    DepositCommands commands;
    QAction *MIDodaj, *MIWstaw, *MIUsun, *MIUsunWszystkie, *MIOdczytaj, *MIWyslij, *MIWyslijZmiany, *MISprawdz, *MIEksportuj,
        *MIImportuj;
};

} // namespace zelny
