#pragma once
// The list of clashing names "Powtarzające się nazwy": shown beside the
// editors, refreshed on request; a double click brings up the group or
// code in its editor.
#include <QMainWindow>
#include <functional>

class QAction;

namespace zelny {

class Dialogs;
class TDM;
class THbDBGrid;
class TableModel;

class TFormPowtNazwy : public QMainWindow {
    Q_OBJECT
public:
    // showEditor(0) brings up the groups window, showEditor(1) the codes window.
    TFormPowtNazwy(TDM& dm, Dialogs& dialogs, QString iniFile, std::function<void(int)> showEditor);

    // Shows the window without making it modal.
    void showList();
    // "&Odśwież": the last scan again.
    void Odswiez();
    // A double click: the clashing record in its editor.
    void jumpToRow();

    THbDBGrid* GridPowtNazwy;
    QAction* MIOdswiez;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    TDM& dm_;
    Dialogs& dialogs_;
    QString iniFile_;
    std::function<void(int)> showEditor_;
    TableModel* model_;
    bool layoutRestored_ = false;
};

} // namespace zelny
