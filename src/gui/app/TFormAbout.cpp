/*
 * Builds a fixed-size about dialog entirely in the constructor. An icon sits on the left, with the
 * program's name, subtitle and version beside it. Below them come a read-only description of the
 * functions and the supported registers, a maker line and a single OK button that accepts. Nothing
 * is read back from the dialog; it only shows and closes.
 */
#include "gui/app/TFormAbout.h"

#include "gui/Icons.h"

#include <QDialogButtonBox>
#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace zelny {

TFormAbout::TFormAbout(QWidget* parent) : QDialog(parent) {
    setObjectName("FormAbout");
    setWindowTitle("O programie ...");

    // The icon spans rows 0 to 2 of column 0, so the three labels in column 1 stand beside it.
    auto* image = new QLabel(this);
    image->setPixmap(programIcon(IconKind::Program).pixmap(64, 64));
    image->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    auto* name = new QLabel("Zelny 4", this);
    QFont big = name->font();
    // Doubling the inherited point size, e.g. 9 pt to 18 pt, makes the name the heading.
    big.setPointSizeF(big.pointSizeF() * 2);
    big.setBold(true);
    name->setFont(big);
    auto* subtitle = new QLabel("Program użytkownika kas", this);
    QFont italic = subtitle->font();
    italic.setItalic(true);
    subtitle->setFont(italic);
    auto* version = new QLabel("Wersja 4.01", this);
    version->setObjectName("Version");

    auto* description = new QPlainTextEdit(this);
    description->setObjectName("Opis");
    description->setReadOnly(true);
    description->setPlainText(
        "Program pozwala na:\n"
        "- edycję grup towarowych, kodów PLU i kaucji,\n"
        "- zapis grup, kodów PLU i kaucji na dysk,\n"
        "- odczyt grup, kodów PLU i kaucji z dysku,\n"
        "- wysłanie grup, kodów PLU i kaucji do kasy,\n"
        "- odczyt grup, kodów PLU i kaucji z kasy,\n"
        "- sporządzanie raportów sprzedaży.\n\n"
        "Obsługiwane kasy: SHARP ER-A235P (wersje A i B), ER-A237P, ER-A275P, ER-A277P.");
    // The text has nine lines, one of them blank. Eleven line spacings leave two spare, e.g. for
    // the long last line wrapping at the minimum width set next.
    description->setFixedHeight(description->fontMetrics().lineSpacing() * 11);
    description->setMinimumWidth(420);

    auto* maker = new QLabel("© KWOR S.C.", this);
    maker->setObjectName("Maker");

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton("&OK", QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QGridLayout(this);
    layout->addWidget(image, 0, 0, 3, 1);
    layout->addWidget(name, 0, 1);
    layout->addWidget(subtitle, 1, 1);
    layout->addWidget(version, 2, 1);
    layout->addWidget(description, 3, 0, 1, 2);
    layout->addWidget(maker, 4, 0, 1, 2);
    layout->addWidget(buttons, 5, 0, 1, 2);
    // The description and lower rows span both columns, so any width beyond the icon goes to
    // column 1 and the icon column stays narrow.
    layout->setColumnStretch(1, 1);
    // SetFixedSize pins the dialog to its layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

} // namespace zelny
