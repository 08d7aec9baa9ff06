/*
 * Builds the bottom row shared by the transmission dialogs. The settings button stands outside the
 * button box, and the box's accepted and rejected signals end the dialog. The caller adds the
 * returned row to its own layout and may keep the two buttons.
 */
#include "gui/app/TransmissionButtons.h"

#include "gui/app/TFormUstawienia.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QPushButton>

namespace zelny {

TransmissionButtons makeTransmissionButtons(QDialog& dialog, TFormUstawienia& settings,
                                            const QString& acceptCaption, const QString& acceptName,
                                            IconKind acceptIcon) {
    auto* buttons = new QDialogButtonBox(&dialog);
    // The settings button stands apart on the left of the accepting ones.
    auto* settingsButton = new QPushButton("&Ustawienia", &dialog);
    settingsButton->setObjectName("BBUstawienia");
    settingsButton->setIcon(programIcon(IconKind::Settings));
    // Not auto-default, so Enter triggers the accepting button and never opens the settings.
    settingsButton->setAutoDefault(false);
    QPushButton* accept = buttons->addButton(acceptCaption, QDialogButtonBox::AcceptRole);
    accept->setObjectName(acceptName);
    accept->setIcon(programIcon(acceptIcon));
    accept->setDefault(true);
    buttons->addButton("&Anuluj", QDialogButtonBox::RejectRole)->setObjectName("BBCancel");
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // The lambda keeps settings by reference, so the settings form must outlive the dialog. It
    // opens modally over the dialog.
    QObject::connect(settingsButton, &QPushButton::clicked, &dialog, [&settings] { settings.exec(); });

    auto* row = new QHBoxLayout;
    row->addWidget(settingsButton);
    row->addStretch();
    row->addWidget(buttons);
    return {settingsButton, accept, row};
}

} // namespace zelny
