#pragma once
// The sales history window: a register, a table and a range of days; the
// records with what they sold (sortable, with totals, optionally only the
// best), a chart of the value per day, week or month, the readings with
// deletion, and the export of the shown table. Everything it shows comes
// from the core's history operations.
#ifndef Q_MOC_RUN
#include "common/Dialogs.h"
#include "common/Format.h"
#include "history/PeriodReport.h"
#endif

#include <QDialog>
#include <QString>
#include <functional>
#include <memory>

class QChartView;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QSortFilterProxyModel;
class QSpinBox;
class QStandardItemModel;
class QTableView;
class QTableWidget;
class QTabWidget;

namespace zelny {

class TFormHistoria : public QDialog {
    Q_OBJECT
public:
    TFormHistoria(std::string archivePath, Dialogs& dialogs, NumberFormat numbers, QString iniFile,
                  QWidget* parent = nullptr);
    ~TFormHistoria() override;

    // Reads the registers and shows the chosen range again.
    void refresh();

    QComboBox* CBKasa;
    QComboBox* CBTabela;
    QDateEdit* EdOd;
    QDateEdit* EdDo;
    QSpinBox* SENajlepsze;
    QPushButton* BBPokaz;
    QTabWidget* Zakladki;
    QTableView* GridSprzedaz;
    QLabel* LbRazem;
    QComboBox* CBOkres;
    QComboBox* CBWykresDla;
    QChartView* Wykres;
    QTableWidget* GridOdczyty;
    QPushButton* BBUsun;
    QPushButton* BBEksportuj;
    QPushButton* BBZamknij;

    // The file the export goes to (empty when cancelled); replaceable for tests.
    std::function<QString()> chooseExportFile;

    // The report as shown (rows in the grid's order).
    PeriodReport shownReport() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void show_();
    void fillSales();
    void updateChart();
    void fillReadings();
    void deleteReading();
    void exportTable();
    void updateButtons();
    ReportQuery query() const;
    std::set<int> selectedNumbers() const;
    QString askExportFile();

    std::string archivePath_;
    Dialogs& dialogs_;
    NumberFormat numbers_;
    QString iniFile_;
    PeriodReport report_;
    int reportTable_ = 1;
    QStandardItemModel* sales_;
    QSortFilterProxyModel* sorted_;
    std::vector<std::int64_t> readingIds_;
    bool placed_ = false;
};

} // namespace zelny
