/*
 * Builds the dialog for sending data to the register. It shows a reminder that zeroing reports
 * must come first, and a button row with Settings on the left and Send and Cancel on the right. As
 * in the read dialog, the Settings button opens the shared settings dialog modally, and each
 * showing first has that dialog prepare the transmission settings.
 */
#include "app/TFormWyslanie.h"

#include "app/TFormUstawienia.h"
#include "gui/Icons.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelny {

TFormWyslanie::TFormWyslanie(TFormUstawienia& settings, QWidget* parent)
    : QDialog(parent), settings_(settings) {
    setObjectName("FormWyslanie");
    setWindowTitle("Wysłanie danych do kasy");
    auto* text = new QLabel("Przed wysłaniem danych do kasy należy wykonać raporty zerujące.", this);
    text->setWordWrap(true);
    // With word wrap on, this width bounds how narrow the label, and so the fixed-size dialog, can
    // become.
    text->setMinimumWidth(300);

    auto* buttons = new QDialogButtonBox(this);
    // The settings button stands apart on the left of the accepting ones.
    BBUstawienia = new QPushButton("&Ustawienia", this);
    BBUstawienia->setObjectName("BBUstawienia");
    BBUstawienia->setIcon(programIcon(IconKind::Settings));
    // Keeps Enter bound to Wyślij even while the Settings button has focus.
    BBUstawienia->setAutoDefault(false);
    BBWyslij = buttons->addButton("&Wyślij", QDialogButtonBox::AcceptRole);
    BBWyslij->setObjectName("BBWyslij");
    BBWyslij->setIcon(programIcon(IconKind::Send));
    BBWyslij->setDefault(true);
    buttons->addButton("&Anuluj", QDialogButtonBox::RejectRole)->setObjectName("BBCancel");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The modal settings dialog's result is ignored.
    connect(BBUstawienia, &QPushButton::clicked, this, [this] { settings_.exec(); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addSpacing(8);
    auto* row = new QHBoxLayout;
    row->addWidget(BBUstawienia);
    row->addStretch();
    row->addWidget(buttons);
    layout->addLayout(row);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TFormWyslanie::showEvent(QShowEvent* event) {
    // The settings are prepared before the base class shows the dialog.
    settings_.PrepareTransmissionSettings();
    QDialog::showEvent(event);
}

} // namespace zelny
