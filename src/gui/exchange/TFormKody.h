/*
 * Declares the codes editor window, with public CodeCommands and menu actions, and a private
 * deleteCodes for deleting the selection.
 */
#pragma once
// The codes (PLU) editor "Kody".
#include "gui/exchange/TFormEditor.h"

namespace zelny {

class TFormKody : public TFormEditor {
    Q_OBJECT
public:
    explicit TFormKody(EditorContext context);

    CodeCommands commands;
    QAction *MIDodajKod, *MIWstawjKod, *MIUsunKody, *MIUsunWszystkieKody, *MIOdczyt, *MIWyslanie,
        *MIWyslijZaznaczone, *MIWyslijZmiany, *MIUsunBrakujace, *SkasujZaznaczone, *MISprawdz, *MIEksportuj, *MIImportuj;

private:
    void deleteCodes();
};

} // namespace zelny
