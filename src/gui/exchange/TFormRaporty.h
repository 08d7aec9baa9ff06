#pragma once
// The reports window: which sections, from which data, and into which file.
#include "exchange/SalesReport.h"

#include <QDialog>
#include <QString>
#include <functional>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QUrl;

namespace zelny {

class TFormOdczyt;

class TFormRaporty : public QDialog {
    Q_OBJECT
public:
    // basisSetting is the stored RaportNaPodst: read now, written back when
    // the window is destroyed.
    TFormRaporty(TDM& dm, const ModelProfile& profile, Dialogs& dialogs, const ExchangeFileNames& files,
                 NumberFormat numbers, TFormOdczyt& readDialog, int& basisSetting, QString iniFile,
                 QWidget* parent = nullptr);
    ~TFormRaporty() override;

    // The deposits item is offered only while deposits are handled.
    void followProfile(const ModelProfile& profile);
    // Where the tables read from the register with counters are kept.
    void setReadingSink(ReadingSink* sink) { report_.readingSink = sink; }

    QLabel* Label1;
    QListWidget* CLBRaportZ;
    QLabel* Label2;
    QComboBox* CBNaPodstDanych;
    QLabel* LbWarning;
    QPushButton* BBWykonaj;

    // The report file chosen by the person (empty when cancelled), and how
    // a written report is shown; replaceable for tests.
    std::function<QString()> chooseFile;
    std::function<void(const QUrl&)> openFile;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void execute();
    void updateState();
    ReportSections ticked() const;
    QString askForFile();

    Dialogs& dialogs_;
    TFormOdczyt& readDialog_;
    int& basisSetting_;
    QString iniFile_;
    SalesReport report_;
    bool busy_ = false;
    bool placed_ = false;
};

} // namespace zelny
