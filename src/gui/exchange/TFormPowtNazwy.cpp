/*
 * A read-only list window over MDPowtNazwy, built straight on QMainWindow with no pending edit to
 * store. Odśwież asks the data module to rescan. A double click asks it where the clashing record
 * is and passes that index to showEditor. Both run through runCommand, so errors reach the
 * dialogs. The layout is restored once from the FormPowtNazwy INI section and saved there on every
 * hide.
 */
#include "gui/exchange/TFormPowtNazwy.h"

#include "data/TDM.h"
#include "gui/grid/THbDBGrid.h"
#include "gui/grid/TableModel.h"
#include "gui/QtDialogs.h"

#include <QAction>
#include <QMenuBar>
#include <QScreen>

namespace zelny {

TFormPowtNazwy::TFormPowtNazwy(TDM& dm, Dialogs& dialogs, QString iniFile,
                               std::function<void(int)> showEditor)
    : dm_(dm), dialogs_(dialogs), iniFile_(std::move(iniFile)), showEditor_(std::move(showEditor)) {
    setObjectName("FormPowtNazwy");
    setWindowTitle("Powtarzające się nazwy");
    model_ = new TableModel(dm_.MDPowtNazwy, {"Nazwa", "NazwaInt", "NrWTabeli", "Gdzie"}, this);
    model_->setAllReadOnly(true);
    GridPowtNazwy = new THbDBGrid(*model_, this);
    GridPowtNazwy->setObjectName("GridPowtNazwy");
    GridPowtNazwy->setWholeRows();
    // Clicking a title does not sort, so rows stay in the order the data module gave them.
    GridPowtNazwy->setSortOnTitleClick(false);
    model_->setHeaderTitle("NazwaInt", "widziana jako");
    setCentralWidget(GridPowtNazwy);
    MIOdswiez = menuBar()->addAction("&Odśwież");
    MIOdswiez->setObjectName("Odwiez");
    connect(MIOdswiez, &QAction::triggered, this, [this] { runCommand(dialogs_, [this] { Odswiez(); }); });
    connect(GridPowtNazwy, &QAbstractItemView::doubleClicked, this,
            [this] { runCommand(dialogs_, [this] { jumpToRow(); }); });
    resize(560, 320);
}

void TFormPowtNazwy::showList() {
    show();
    // A minimized window is restored before it is raised and activated.
    if (isMinimized()) showNormal();
    raise();
    activateWindow();
}

void TFormPowtNazwy::Odswiez() {
    dm_.RefreshDuplicateNames();
}

void TFormPowtNazwy::jumpToRow() {
    // Nothing is shown when JumpToDuplicate gives no index.
    if (const std::optional<int> where = dm_.JumpToDuplicate()) showEditor_(*where);
}

void TFormPowtNazwy::showEvent(QShowEvent* event) {
    if (!layoutRestored_) {
        layoutRestored_ = true;
        GridPowtNazwy->restoreLayout(iniFile_, "FormPowtNazwy");
        resize(GridPowtNazwy->preferredWidth(), height());
        if (const QScreen* screen = this->screen())
            move(screen->availableGeometry().center() - rect().center());
    }
    QMainWindow::showEvent(event);
}

void TFormPowtNazwy::hideEvent(QHideEvent* event) {
    GridPowtNazwy->saveLayout(iniFile_, "FormPowtNazwy");
    QMainWindow::hideEvent(event);
}

} // namespace zelny
