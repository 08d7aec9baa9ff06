#pragma once
// The user's decimal separator and money format, from the system locale.
#include "common/Format.h"

namespace zelny {

NumberFormat systemNumberFormat();

// Qt's own texts (file dialogs, standard buttons) in Polish, when the Qt
// translations are installed; the program's texts are Polish anyway.
void installPolishQtTexts();

} // namespace zelny
