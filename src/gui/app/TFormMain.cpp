/*
 * The main window holds two fixed toolbars whose buttons start every function. Load, save, about,
 * settings and configuration pass their MainFlow call through command, that is through runCommand
 * with the shared Dialogs. Editor buttons show windows handed in by setEditorWindow, and
 * updateEditorButtons enables them by which windows are present and, for deposits, by the
 * profile's deposit table. The connection buttons drive the modem dialog. A show queues the
 * first-show sequence on the event loop; a close asks the other windows to store, queries
 * MainFlow, closes the others and saves the placement once.
 */
#include "gui/app/TFormMain.h"

#include "app/MainFlow.h"
#include "data/ModelProfile.h"
#include "gui/app/WindowPlacement.h"
#include "gui/Icons.h"
#include "gui/QtDialogs.h"
#include "gui/telephony/TFormModem.h"

#include <QCloseEvent>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace zelny {

namespace {
const char* NotYetAvailable = "To okno będzie dostępne w kolejnej wersji programu.";
}

TFormMain::TFormMain(MainFlow& flow, Dialogs& dialogs, QString placementFile, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      flow_(flow), dialogs_(dialogs), placementFile_(std::move(placementFile)) {
    setObjectName("FormMain");
    setWindowTitle("Zelny 4 - KWOR S.C.");
    setWindowIcon(programIcon(IconKind::Program));

    auto* row1 = new QToolBar(this);
    auto* row2 = new QToolBar(this);
    for (QToolBar* bar : {row1, row2}) {
        bar->setMovable(false);
        bar->setFloatable(false);
        bar->setIconSize(QSize(32, 32));
        bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        // Hiding the toggle actions, together with NoContextMenu below, leaves no menu through
        // which a toolbar could be hidden.
        bar->toggleViewAction()->setVisible(false);
    }
    setContextMenuPolicy(Qt::NoContextMenu);
    addToolBar(row1);
    // The break puts row2 under row1 instead of beside it.
    addToolBarBreak();
    addToolBar(row2);

    TBWczytaj = addButton(row1, "TBWczytaj", "&Wczytaj", int(IconKind::Open));
    TBZapisz = addButton(row1, "TBZapisz", "&Zapisz", int(IconKind::Save));
    row1->addSeparator();
    TBRaporty = addButton(row1, "TBRaporty", "&Raporty", int(IconKind::Reports));
    TBHistoria = addButton(row1, "TBHistoria", "&Historia", int(IconKind::History));
    row1->addSeparator();
    TBGrupy = addButton(row1, "TBGrupy", "&Grupy", int(IconKind::Groups));
    TBKody = addButton(row1, "TBKody", "&Kody", int(IconKind::Codes));
    TBKaucje = addButton(row1, "TBKaucje", "K&aucje", int(IconKind::Deposits));

    TBAbout = addButton(row2, "TBAbout", "&O programie", int(IconKind::About));
    row2->addSeparator();
    TBLSH = addButton(row2, "TBLSH", "&Ustawienia", int(IconKind::Settings));
    TBKonfig = addButton(row2, "TBKonfig", "Kon&figuracja", int(IconKind::Configuration));
    row2->addSeparator();
    TBConnect = addButton(row2, "TBConnect", "&Połącz", int(IconKind::Connect));
    TBDisconnect = addButton(row2, "TBDisconnect", "Rozłąc&z", int(IconKind::Disconnect));
    // Disconnect stays off until connectModem succeeds, and the modem button until setModemWindows
    // gives it a wizard.
    TBDisconnect->setEnabled(false);
    TBModem = addButton(row2, "TBModem", "Modem kasy", int(IconKind::Modem));
    TBModem->setEnabled(false);

    // All buttons of a row share one width, so the two rows line up.
    int width = 0;
    // The widest size hint among these ten, e.g. 72 px, becomes the minimum width of each; the
    // three connection buttons keep their own widths.
    for (QToolButton* b :
         {TBWczytaj, TBZapisz, TBRaporty, TBHistoria, TBGrupy, TBKody, TBKaucje, TBAbout, TBLSH, TBKonfig})
        width = std::max(width, b->sizeHint().width());
    for (QToolButton* b :
         {TBWczytaj, TBZapisz, TBRaporty, TBHistoria, TBGrupy, TBKody, TBKaucje, TBAbout, TBLSH, TBKonfig})
        b->setMinimumWidth(width);

    // Each of these steps runs through command, so runCommand and the shared Dialogs handle it the
    // same way.
    connect(TBWczytaj, &QToolButton::clicked, this, [this] { command([this] { flow_.Wczytaj(); }); });
    connect(TBZapisz, &QToolButton::clicked, this, [this] { command([this] { flow_.Zapisz(); }); });
    connect(TBAbout, &QToolButton::clicked, this, [this] { command([this] { flow_.About(); }); });
    connect(TBLSH, &QToolButton::clicked, this, [this] { command([this] { flow_.Ustawienia(); }); });
    connect(TBKonfig, &QToolButton::clicked, this, [this] { command([this] { flow_.Konfiguracja(); }); });
    connect(TBRaporty, &QToolButton::clicked, this, [this] { openEditor(Editor::Raporty); });
    connect(TBHistoria, &QToolButton::clicked, this, [this] { openEditor(Editor::Historia); });
    connect(TBGrupy, &QToolButton::clicked, this, [this] { openEditor(Editor::Grupy); });
    connect(TBKody, &QToolButton::clicked, this, [this] { openEditor(Editor::Kody); });
    connect(TBKaucje, &QToolButton::clicked, this, [this] { openEditor(Editor::Kaucje); });
    connect(TBConnect, &QToolButton::clicked, this, [this] { connectModem(); });
    connect(TBDisconnect, &QToolButton::clicked, this, [this] { disconnectModem(); });
    // The wizard runs modally, and only once setModemWindows has given one.
    connect(TBModem, &QToolButton::clicked, this, [this] {
        if (registerModem_) registerModem_->exec();
    });

    // No editor windows exist yet, so all five editor buttons start disabled and show the
    // not-yet-available tooltip.
    updateEditorButtons();
    adjustSize();
    // Fixing the size at the hint after adjustSize keeps the window, which has no maximize button,
    // from being resized.
    setFixedSize(sizeHint());
}

TFormMain::~TFormMain() = default;

QToolButton* TFormMain::addButton(QToolBar* bar, const char* name, const char* caption, int icon,
                                  bool visible) {
    auto* button = new QToolButton(bar);
    button->setObjectName(name);
    button->setText(caption); // the "&" gives the Alt accelerator
    button->setIcon(programIcon(static_cast<IconKind>(icon)));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::TabFocus);
    // A widget in a toolbar is shown and hidden through the action addWidget returns, so
    // visibility is set there.
    bar->addWidget(button)->setVisible(visible);
    return button;
}

void TFormMain::command(const std::function<void()>& step) {
    runCommand(dialogs_, step);
}

void TFormMain::setEditorWindow(Editor editor, QWidget* window) {
    // The Editor value indexes editors_, so the enum order Raporty, Grupy, Kody, Kaucje, Historia
    // must match the button array in updateEditorButtons.
    editors_[static_cast<int>(editor)] = window;
    updateEditorButtons();
}

void TFormMain::openEditor(Editor editor) {
    QWidget* window = editors_[static_cast<int>(editor)];
    if (!window) return;
    window->show();
    // show alone does not restore a minimized window, so showNormal follows; raise and
    // activateWindow then bring it forward.
    if (window->isMinimized()) window->showNormal();
    window->raise();
    window->activateWindow();
}

void TFormMain::followProfile(const ModelProfile& profile) {
    depositTable_ = profile.DepositTable;
    updateEditorButtons();
}

void TFormMain::updateEditorButtons() {
    // This order matches Editor, so buttons[i] pairs with editors_[i].
    QToolButton* const buttons[5] = {TBRaporty, TBGrupy, TBKody, TBKaucje, TBHistoria};
    for (int i = 0; i < 5; ++i) {
        QToolButton* b = buttons[i];
        const bool present = editors_[i] != nullptr;
        // Deposits need both a window and a profile with a deposit table. A window present with
        // DepositTable false leaves the button disabled and without a tooltip.
        b->setEnabled(present && (b != TBKaucje || depositTable_));
        b->setToolTip(present ? QString() : NotYetAvailable);
    }
}

void TFormMain::setModemWindows(TFormModem* modem, QDialog* registerModem) {
    modem_ = modem;
    registerModem_ = registerModem;
    TBModem->setEnabled(registerModem_ != nullptr);
}

void TFormMain::connectModem() {
    if (!modem_) {
        dialogs_.tell("Do działania transmisji modemowych potrzebna jest biblioteka Telephony API (TAPI) w wersji "
                      "2.0 lub wyższej.",
                      Severity::Error);
        return;
    }
    // Any earlier call is hung up first, and Connect is disabled while the dialog runs.
    command([this] { modem_->HangUp(); });
    TBConnect->setEnabled(false);
    // A cancelled dialog or a line that did not open restores Connect and leaves Disconnect off.
    if (modem_->exec() != QDialog::Accepted || !modem_->IsLineOpen()) {
        TBConnect->setEnabled(true);
        return;
    }
    TBDisconnect->setEnabled(true);
    dialogs_.tell("Połączenie zostało nawiązane", Severity::Information);
}

void TFormMain::disconnectModem() {
    TBDisconnect->setEnabled(false);
    if (modem_) command([this] { modem_->HangUp(); });
    TBConnect->setEnabled(true);
}

void TFormMain::showPlaced() {
    // restorePlacement applies the saved place and returns the saved state; only the minimized
    // state is acted on here.
    const Qt::WindowStates state = restorePlacement(*this, placementFile_, "FormMain");
    if (state & Qt::WindowMinimized)
        showMinimized();
    else
        show();
}

void TFormMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // The start-up sequence opens modal windows: let this one appear first.
    if (!flow_.shownOnce())
        QTimer::singleShot(0, this, [this] { runCommand(dialogs_, [this] { flow_.FirstShow(); }); });
}

void TFormMain::closeEvent(QCloseEvent* event) {
    // A refusal from storeOthers_ keeps the program open before the close query is asked.
    if (storeOthers_ && !storeOthers_()) {
        event->ignore();
        return;
    }
    bool mayClose = false;
    // mayClose starts false, so a query that does not finish keeps the window open.
    runCommand(dialogs_, [&] { mayClose = flow_.CloseQuery(); });
    if (!mayClose || (closeOthers_ && !closeOthers_())) {
        event->ignore();
        return;
    }
    // The placement is saved only once the close is certain.
    savePlacementOnce();
    event->accept();
}

void TFormMain::savePlacementOnce() {
    // placementSaved_ makes later calls, from here or from outside, write nothing more.
    if (!placementSaved_) savePlacement(*this, placementFile_, "FormMain");
    placementSaved_ = true;
}

} // namespace zelny
