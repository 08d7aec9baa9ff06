#pragma once
// The bottom row of the read and send dialogs: "&Ustawienia" on the left,
// which opens the transmission settings, and the accepting button with
// "&Anuluj" on the right.
#include "gui/Icons.h"

#include <QString>

class QDialog;
class QHBoxLayout;
class QPushButton;

namespace zelny {

class TFormUstawienia;

struct TransmissionButtons {
    QPushButton* settings;
    QPushButton* accept;
    QHBoxLayout* row;
};

TransmissionButtons makeTransmissionButtons(QDialog& dialog, TFormUstawienia& settings,
                                            const QString& acceptCaption, const QString& acceptName,
                                            IconKind acceptIcon);

} // namespace zelny
