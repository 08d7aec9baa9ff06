/*
 * Lets the user pick a register model and whether deposits are handled, and stores the choice in
 * the Configuration. Each show calls prepare, which loads the current choice, or leaves both boxes
 * empty on the first run. prepare then calls changed, which enables the buttons and fills the
 * notice; fitNotice sizes the notice to its text. On the first run the dialog can be left only
 * through accept with both boxes chosen: OK and Cancel start disabled, and reject and closeEvent
 * refuse.
 */
#include "gui/app/TFormKonfig.h"

#include "app/Configuration.h"
#include "data/ModelProfile.h"
#include "gui/QtDialogs.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace zelny {

TFormKonfig::TFormKonfig(Configuration& configuration, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), configuration_(configuration) {
    setObjectName("FormKonfig");
    setWindowTitle("Konfiguracja");

    CBKasa = new QComboBox(this);
    CBKasa->setObjectName("CBKasa");
    // The combo index equals the index into modelEntries; prepare and accept rely on this order.
    for (const ModelEntry& entry : modelEntries)
        CBKasa->addItem(entry.caption);
    CBKaucje = new QComboBox(this);
    CBKaucje->setObjectName("CBKaucje");
    CBKaucje->addItems({"NIE", "TAK"});
    auto* kasaLabel = new QLabel("K&asa:", this);
    kasaLabel->setBuddy(CBKasa);
    auto* kaucjeLabel = new QLabel("Obsługa &kaucji:", this);
    kaucjeLabel->setBuddy(CBKaucje);

    Memo = new QPlainTextEdit(this);
    Memo->setObjectName("Memo");
    Memo->setReadOnly(true);
    // These settings make the notice look like a label: no frame, focus, selection, background or
    // scroll bars.
    Memo->setFrameShape(QFrame::NoFrame);
    Memo->setFocusPolicy(Qt::NoFocus);
    Memo->setTextInteractionFlags(Qt::NoTextInteraction);
    Memo->viewport()->setAutoFillBackground(false);
    Memo->setStyleSheet("QPlainTextEdit { background: transparent; }");
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto* buttons = new QDialogButtonBox(this);
    BBOk = buttons->addButton("&OK", QDialogButtonBox::AcceptRole);
    BBOk->setObjectName("BBOk");
    BBOk->setDefault(true);
    BBCancel = buttons->addButton("&Anuluj", QDialogButtonBox::RejectRole);
    BBCancel->setObjectName("BBCancel");
    connect(buttons, &QDialogButtonBox::accepted, this, &TFormKonfig::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TFormKonfig::reject);
    // A change to either box refreshes the notice and the buttons.
    connect(CBKasa, &QComboBox::currentIndexChanged, this, &TFormKonfig::changed);
    connect(CBKaucje, &QComboBox::currentIndexChanged, this, &TFormKonfig::changed);

    auto* form = new QFormLayout;
    form->addRow(kasaLabel, CBKasa);
    form->addRow(kaucjeLabel, CBKaucje);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(Memo);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    CBKasa->setMinimumWidth(200);
}

void TFormKonfig::prepare() {
    if (configuration_.firstRun()) {
        BBOk->setEnabled(false);
        BBCancel->setEnabled(false);
        // Index -1 shows no selection, so changed finds nothing chosen and OK stays disabled until
        // both boxes are picked.
        CBKasa->setCurrentIndex(-1);
        CBKaucje->setCurrentIndex(-1);
    } else {
        const ModelConfig& config = configuration_.profile().config();
        const auto entry = modelEntryOf(config);
        // A saved configuration that matches no entry leaves the model box empty.
        CBKasa->setCurrentIndex(entry ? static_cast<int>(*entry) : -1);
        CBKaucje->setCurrentIndex(config.kaucje ? 1 : 0);
    }
    changed();
}

void TFormKonfig::changed() {
    const bool chosen = CBKasa->currentIndex() >= 0 && CBKaucje->currentIndex() >= 0;
    std::optional<std::size_t> entry;
    std::optional<bool> deposits;
    // Buttons are only turned on here. On the first run Cancel stays off even once both boxes are
    // chosen.
    if (chosen) {
        entry = static_cast<std::size_t>(CBKasa->currentIndex());
        deposits = CBKaucje->currentIndex() == 1;
        BBOk->setEnabled(true);
        BBCancel->setEnabled(!configuration_.firstRun());
    }
    // With nothing chosen, empty optionals are passed and configurationNotice picks the text for
    // that case.
    Memo->setPlainText(messageText(configurationNotice(entry, deposits)));
    fitNotice();
}

void TFormKonfig::fitNotice() {
    // Room for three lines at least, so the dialog keeps its size while the
    // choice changes; more when the text wraps further.
    constexpr int kMinimumLines = 3;
    QTextDocument* text = Memo->document();
    qreal lines = 0;
    // Sums each block's laid-out height, which counts wrapped lines, e.g. a block wrapping to two
    // lines at 16 px spacing adds 32.
    for (QTextBlock b = text->begin(); b.isValid(); b = b.next())
        lines += text->documentLayout()->blockBoundingRect(b).height();
    const qreal minimum = kMinimumLines * Memo->fontMetrics().lineSpacing();
    const QMargins m = Memo->contentsMargins();
    // Worked example: text of 32 px against a minimum of 3 × 16 = 48 px gives 48, plus twice a
    // document margin of 4 gives 56, plus the frame's top and bottom margins.
    Memo->setFixedHeight(static_cast<int>(std::ceil(std::max(lines, minimum) + 2 * text->documentMargin())) +
                         m.top() + m.bottom());
}

void TFormKonfig::accept() {
    // OK with a box still empty does nothing and the dialog stays open.
    if (CBKasa->currentIndex() < 0 || CBKaucje->currentIndex() < 0) return;
    const ModelEntry& entry = modelEntries[static_cast<std::size_t>(CBKasa->currentIndex())];
    // An entry without its own eprom235 value keeps the one from the current profile.
    const int version = entry.eprom235.value_or(configuration_.profile().config().eprom235);
    configuration_.Accept(entry.kasa, CBKaucje->currentIndex() == 1, version);
    QDialog::accept();
}

void TFormKonfig::reject() {
    // On the first run Escape and Cancel are swallowed, so the program never goes on without a
    // configuration.
    if (configuration_.firstRun()) return;
    QDialog::reject();
}

void TFormKonfig::showEvent(QShowEvent* event) {
    prepare();
    QDialog::showEvent(event);
    fitNotice(); // the text wraps at the width the dialog has now
}

void TFormKonfig::closeEvent(QCloseEvent* event) {
    // The window's close button is refused on the first run for the same reason.
    if (configuration_.firstRun()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

} // namespace zelny
