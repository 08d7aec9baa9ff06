#pragma once
// The main window: a small two-row toolbar from which every function starts.
#include <QDialog>
#include <QMainWindow>
#include <functional>

class QToolBar;
class QToolButton;

namespace zelny {

class Dialogs;
class MainFlow;
class ModelProfile;
class TFormModem;

class TFormMain : public QMainWindow {
    Q_OBJECT
public:
    // placementFile: "Zelny4.INI", where the window keeps its place.
    TFormMain(MainFlow& flow, Dialogs& dialogs, QString placementFile, QWidget* parent = nullptr);
    ~TFormMain() override;

    // The editor and report windows the toolbar opens. A command whose
    // window is not there stays disabled.
    enum class Editor { Raporty, Grupy, Kody, Kaucje, Historia };
    void setEditorWindow(Editor editor, QWidget* window);

    // Closing: first the other windows store their pending edits (an editor
    // keeps the program open while its record breaks a rule), then the close
    // query asks, and only when the program is to end do they close, so that
    // a cancelled exit leaves every window as it was.
    void setOtherWindows(std::function<bool()> storePending, std::function<bool()> closeOthers) {
        storeOthers_ = std::move(storePending);
        closeOthers_ = std::move(closeOthers);
    }

    // Keeps the window's place and state in the placement file (once).
    void savePlacementOnce();

    // Follows a newly applied register model: the deposits command.
    void followProfile(const ModelProfile& profile);

    // Shows the window as it was left: its place and state.
    void showPlaced();

    // The modem connection dialog (none: modem connections cannot work
    // here) and the register modem wizard.
    void setModemWindows(TFormModem* modem, QDialog* registerModem);
    // "&Połącz": a call placed from the modem dialog; "Rozłąc&z": hung up.
    void connectModem();
    void disconnectModem();

    QToolButton* TBWczytaj;
    QToolButton* TBZapisz;
    QToolButton* TBRaporty;
    QToolButton* TBHistoria;
    QToolButton* TBGrupy;
    QToolButton* TBKody;
    QToolButton* TBKaucje;
    QToolButton* TBAbout;
    QToolButton* TBLSH;
    QToolButton* TBKonfig;
    QToolButton* TBConnect;
    QToolButton* TBDisconnect;
    QToolButton* TBModem;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QToolButton* addButton(QToolBar* bar, const char* name, const char* caption, int icon,
                           bool visible = true);
    void command(const std::function<void()>& step);
    void openEditor(Editor editor);
    void updateEditorButtons();

    MainFlow& flow_;
    Dialogs& dialogs_;
    QString placementFile_;
    QWidget* editors_[5] = {};
    bool depositTable_ = false;
    bool placementSaved_ = false;
    TFormModem* modem_ = nullptr;
    QDialog* registerModem_ = nullptr;
    std::function<bool()> storeOthers_;
    std::function<bool()> closeOthers_;
};

} // namespace zelny
