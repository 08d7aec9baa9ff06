/*
 * A modal window that shows an import report as read-only, word-wrapped text in a fixed-width
 * font, with one OK button that closes it. show() puts the report through messageText and then
 * blocks in exec() until the person closes the window.
 */
#include "gui/exchange/TFormRaportImportu.h"

#include "gui/QtDialogs.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelny {

TFormRaportImportu::TFormRaportImportu(QWidget* parent) : QDialog(parent) {
    setObjectName("FormRaportImportu");
    setWindowTitle("Import z arkusza");
    MRaport = new QPlainTextEdit(this);
    MRaport->setObjectName("MRaport");
    MRaport->setReadOnly(true);
    MRaport->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // A fixed-width font keeps characters lined up from one report line to the next.
    MRaport->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("BBOk");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(MRaport);
    layout->addWidget(buttons);
    resize(760, 320);
}

void TFormRaportImportu::show(const std::string& report) {
    MRaport->setPlainText(messageText(report));
    // exec() runs the window modally, so show() returns only after OK or a close.
    exec();
}

} // namespace zelny
