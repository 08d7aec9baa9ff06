/*
 * A modal dialog asks for a spreadsheet file, for merge or replace, and for whether bad rows are
 * skipped. The Import button stays disabled until the path field holds non-blank text, and Wybierz
 * fills that field from a file dialog. choose runs the dialog and turns the widgets' state into an
 * ImportChoice. The widgets live on between uses, so the last choices come back next time.
 */
#include "gui/exchange/TFormImportArkusza.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace zelny {

TFormImportArkusza::TFormImportArkusza(QWidget* parent) : QDialog(parent) {
    setObjectName("FormImportArkusza");
    setWindowTitle("Importuj z arkusza");

    EdPlik = new QLineEdit(this);
    EdPlik->setObjectName("EdPlik");
    EdPlik->setMinimumWidth(320);
    BBWybierz = new QPushButton("&Wybierz…", this);
    BBWybierz->setObjectName("BBWybierz");
    // Not auto-default, so it never becomes the button that Enter presses; Enter stays with
    // Importuj.
    BBWybierz->setAutoDefault(false);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(EdPlik);
    fileRow->addWidget(BBWybierz);
    auto* fileLabel = new QLabel("&Plik arkusza (CSV albo XLSX):", this);
    fileLabel->setBuddy(EdPlik);

    auto* mode = new QGroupBox("Rekordy z arkusza", this);
    RBZmien = new QRadioButton("&Zmień rekordy o tych samych numerach i dodaj nowe", mode);
    RBZmien->setObjectName("RBZmien");
    // Merge is the starting choice.
    RBZmien->setChecked(true);
    RBZastap = new QRadioButton("Zastąp &całą tabelę", mode);
    RBZastap->setObjectName("RBZastap");
    auto* modeLayout = new QVBoxLayout(mode);
    modeLayout->addWidget(RBZmien);
    modeLayout->addWidget(RBZastap);

    CBPomin = new QCheckBox("Pomiń &błędne wiersze (zaimportuj tylko poprawne)", this);
    CBPomin->setObjectName("CBPomin");

    auto* buttons = new QDialogButtonBox(this);
    BBImportuj = buttons->addButton("&Importuj", QDialogButtonBox::AcceptRole);
    BBImportuj->setObjectName("BBImportuj");
    BBImportuj->setDefault(true);
    // Disabled at first, because the path field starts empty.
    BBImportuj->setEnabled(false);
    buttons->addButton("&Anuluj", QDialogButtonBox::RejectRole)->setObjectName("BBCancel");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Text made only of spaces counts as empty, so "  " leaves the button off.
    connect(EdPlik, &QLineEdit::textChanged, this,
            [this](const QString& text) { BBImportuj->setEnabled(!text.trimmed().isEmpty()); });
    connect(BBWybierz, &QPushButton::clicked, this, &TFormImportArkusza::browse);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fileLabel);
    layout->addLayout(fileRow);
    layout->addWidget(mode);
    layout->addWidget(CBPomin);
    layout->addSpacing(6);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// The current path seeds the file dialog. A cancelled dialog leaves the field as it was.
void TFormImportArkusza::browse() {
    const QString file = QFileDialog::getOpenFileName(this, "Który arkusz mam wczytać ?", EdPlik->text(),
                                                      "Arkusze (*.csv *.xlsx);;Wszystkie pliki (*)");
    if (!file.isEmpty()) EdPlik->setText(file);
}

// The path is trimmed just as in the button check. Replace comes only from RBZastap; anything else
// is Merge.
std::optional<ImportChoice> TFormImportArkusza::choose() {
    EdPlik->setFocus();
    if (exec() != QDialog::Accepted) return std::nullopt;
    return ImportChoice{
        EdPlik->text().trimmed().toStdString(),
        {RBZastap->isChecked() ? ImportMode::Replace : ImportMode::Merge, CBPomin->isChecked()}};
}

} // namespace zelny
