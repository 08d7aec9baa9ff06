/*
 * Builds the sales history window and fills it from the history store opened at the archive path.
 * Each time the window is shown it runs refresh, which reloads the register list and then calls
 * show_. show_ computes one report for the chosen register, table and day range, then fills the
 * sales grid, the chart, the readings list and the buttons in that order. The sales grid is a
 * QStandardItemModel behind a proxy that sorts on Qt::UserRole, so the export reads its rows back
 * through the proxy to keep the grid's order. Every widget action runs through runCommand with the
 * dialogs object, and deleting a reading refreshes the whole window.
 */
#include "gui/history/TFormHistoria.h"

#include "common/Errors.h"
#include "exchange/SpreadsheetExport.h"
#include "gui/QtDialogs.h"
#include "gui/app/WindowPlacement.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeAxis>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QScreen>
#include <QSortFilterProxyModel>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QValueAxis>
#include <QVBoxLayout>

namespace zelny {

namespace {

// Settings section under which the window's placement is saved on hide and restored on first show.
const char* const kSection = "FormHistoria";
// More lines than this make a chart nobody can read.
constexpr int kMaxChartRecords = 8;

// A seven-character label is taken as a month and gets "-01" appended, so day and month labels
// parse with the same format; text in any other form gives an invalid QDate.
QDate dateOf(const std::string& label) {
    // "RRRR-MM-DD", or "RRRR-MM" of a month.
    return QDate::fromString(QString::fromStdString(label.size() == 7 ? label + "-01" : label), "yyyy-MM-dd");
}

// Same text form as the reading timestamps, so fillReadings can compare days as plain strings.
std::string dayOf(const QDateEdit* edit) {
    return edit->date().toString("yyyy-MM-dd").toStdString();
}

// The shown text is already formatted, but the proxy sorts on the number in Qt::UserRole, so "9"
// sorts before "10" as a value would; the item cannot be edited.
QStandardItem* numberItem(const QString& text, double sortValue) {
    auto* item = new QStandardItem(text);
    item->setData(sortValue, Qt::UserRole);
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    item->setEditable(false);
    return item;
}

} // namespace

TFormHistoria::TFormHistoria(std::string archivePath, Dialogs& dialogs, NumberFormat numbers, QString iniFile,
                             QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      archivePath_(std::move(archivePath)), dialogs_(dialogs), numbers_(numbers), iniFile_(std::move(iniFile)) {
    setObjectName("FormHistoria");
    setWindowTitle("Historia sprzedaży");
    resize(860, 600);

    CBKasa = new QComboBox(this);
    CBKasa->setObjectName("CBKasa");
    CBKasa->setMinimumContentsLength(24);
    CBTabela = new QComboBox(this);
    CBTabela->setObjectName("CBTabela");
    CBTabela->addItems({"Grupy", "Kody", "Kaucje"});
    // Index 1 is the code table, the same table reportTable_ starts with.
    CBTabela->setCurrentIndex(1);
    const QDate today = QDate::currentDate();
    // The range starts as the thirty days before today, through today.
    EdOd = new QDateEdit(today.addDays(-30), this);
    EdOd->setObjectName("EdOd");
    EdDo = new QDateEdit(today, this);
    EdDo->setObjectName("EdDo");
    for (QDateEdit* e : {EdOd, EdDo}) {
        e->setCalendarPopup(true);
        e->setDisplayFormat("yyyy-MM-dd");
    }
    SENajlepsze = new QSpinBox(this);
    SENajlepsze->setObjectName("SENajlepsze");
    // Zero shows the special text and means no limit: fillSales trims rows only when the value is
    // above zero.
    SENajlepsze->setRange(0, 3500);
    SENajlepsze->setSpecialValueText("wszystkie");
    BBPokaz = new QPushButton("&Pokaż", this);
    BBPokaz->setObjectName("BBPokaz");
    BBPokaz->setDefault(true);

    auto* choice = new QGridLayout;
    // The buddy lets the label's ampersand shortcut move focus to its widget.
    const auto label = [this](const char* text, QWidget* buddy) {
        auto* l = new QLabel(text, this);
        l->setBuddy(buddy);
        return l;
    };
    choice->addWidget(label("&Kasa:", CBKasa), 0, 0);
    choice->addWidget(CBKasa, 0, 1, 1, 3);
    choice->addWidget(label("&Tabela:", CBTabela), 0, 4);
    choice->addWidget(CBTabela, 0, 5);
    choice->addWidget(label("&Od:", EdOd), 1, 0);
    choice->addWidget(EdOd, 1, 1);
    choice->addWidget(label("&Do:", EdDo), 1, 2);
    choice->addWidget(EdDo, 1, 3);
    choice->addWidget(label("&Najlepsze:", SENajlepsze), 1, 4);
    choice->addWidget(SENajlepsze, 1, 5);
    choice->addWidget(BBPokaz, 1, 6);
    choice->setColumnStretch(7, 1);

    // Sales: the records sorted by a click on a title, numbers by value.
    sales_ = new QStandardItemModel(this);
    sorted_ = new QSortFilterProxyModel(this);
    sorted_->setSourceModel(sales_);
    // Every column's items put their sort key in Qt::UserRole (numbers by value, names by text),
    // and this is what a click on a title sorts by.
    sorted_->setSortRole(Qt::UserRole);
    GridSprzedaz = new QTableView(this);
    GridSprzedaz->setObjectName("GridSprzedaz");
    GridSprzedaz->setModel(sorted_);
    GridSprzedaz->setSortingEnabled(true);
    GridSprzedaz->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridSprzedaz->setSelectionMode(QAbstractItemView::ExtendedSelection);
    GridSprzedaz->verticalHeader()->hide();
    GridSprzedaz->verticalHeader()->setDefaultSectionSize(GridSprzedaz->fontMetrics().height() + 8);
    LbRazem = new QLabel(this);
    LbRazem->setObjectName("LbRazem");
    auto* salesPage = new QWidget(this);
    auto* salesLayout = new QVBoxLayout(salesPage);
    salesLayout->addWidget(GridSprzedaz);
    salesLayout->addWidget(LbRazem);

    CBOkres = new QComboBox(this);
    CBOkres->setObjectName("CBOkres");
    CBOkres->addItems({"dzień", "tydzień", "miesiąc"});
    CBWykresDla = new QComboBox(this);
    CBWykresDla->setObjectName("CBWykresDla");
    CBWykresDla->addItems({"całej tabeli", "zaznaczonych rekordów"});
    Wykres = new QChartView(new QChart, this);
    Wykres->setObjectName("Wykres");
    Wykres->setRenderHint(QPainter::Antialiasing);
    Wykres->setMinimumHeight(260);
    auto* chartPage = new QWidget(this);
    auto* chartLayout = new QVBoxLayout(chartPage);
    auto* chartChoice = new QHBoxLayout;
    chartChoice->addWidget(label("Wartość na ok&res:", CBOkres));
    chartChoice->addWidget(CBOkres);
    chartChoice->addWidget(label("d&la:", CBWykresDla));
    chartChoice->addWidget(CBWykresDla);
    chartChoice->addStretch();
    chartLayout->addLayout(chartChoice);
    chartLayout->addWidget(Wykres);

    GridOdczyty = new QTableWidget(0, 3, this);
    GridOdczyty->setObjectName("GridOdczyty");
    GridOdczyty->setHorizontalHeaderLabels({"Data i godzina", "Tabela", "Rekordów"});
    GridOdczyty->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridOdczyty->setSelectionMode(QAbstractItemView::SingleSelection);
    GridOdczyty->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridOdczyty->verticalHeader()->hide();
    GridOdczyty->verticalHeader()->setDefaultSectionSize(GridOdczyty->fontMetrics().height() + 8);
    GridOdczyty->horizontalHeader()->setStretchLastSection(true);
    GridOdczyty->setColumnWidth(0, 170);
    BBUsun = new QPushButton("&Usuń odczyt…", this);
    BBUsun->setObjectName("BBUsun");
    auto* readingsPage = new QWidget(this);
    auto* readingsLayout = new QVBoxLayout(readingsPage);
    readingsLayout->addWidget(GridOdczyty);
    auto* readingsButtons = new QHBoxLayout;
    readingsButtons->addStretch();
    readingsButtons->addWidget(BBUsun);
    readingsLayout->addLayout(readingsButtons);

    Zakladki = new QTabWidget(this);
    Zakladki->setObjectName("Zakladki");
    Zakladki->addTab(salesPage, "&Sprzedaż");
    Zakladki->addTab(chartPage, "&Wykres");
    Zakladki->addTab(readingsPage, "Odczyt&y");

    BBEksportuj = new QPushButton("&Eksportuj…", this);
    BBEksportuj->setObjectName("BBEksportuj");
    BBZamknij = new QPushButton("&Zamknij", this);
    BBZamknij->setObjectName("BBZamknij");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BBEksportuj);
    buttons->addStretch();
    buttons->addWidget(BBZamknij);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(choice);
    layout->addWidget(Zakladki, 1);
    layout->addLayout(buttons);

    // By default the export asks through a file dialog; since the member is public it can be
    // replaced.
    chooseExportFile = [this] { return askExportFile(); };
    // Showing again, or picking another register or table, recomputes the report.
    connect(BBPokaz, &QPushButton::clicked, this, [this] { runCommand(dialogs_, [this] { show_(); }); });
    connect(CBKasa, &QComboBox::activated, this, [this] { runCommand(dialogs_, [this] { show_(); }); });
    connect(CBTabela, &QComboBox::activated, this, [this] { runCommand(dialogs_, [this] { show_(); }); });
    // The period and the "for" choice only redraw the chart from the report already computed.
    connect(CBOkres, &QComboBox::activated, this, [this] { runCommand(dialogs_, [this] { updateChart(); }); });
    connect(CBWykresDla, &QComboBox::activated, this,
            [this] { runCommand(dialogs_, [this] { updateChart(); }); });
    // A changed selection redraws the chart only when it is drawn for the selected records (index
    // 1).
    connect(GridSprzedaz->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (CBWykresDla->currentIndex() == 1) runCommand(dialogs_, [this] { updateChart(); });
    });
    connect(GridOdczyty, &QTableWidget::itemSelectionChanged, this, [this] { updateButtons(); });
    connect(BBUsun, &QPushButton::clicked, this, [this] { runCommand(dialogs_, [this] { deleteReading(); }); });
    connect(BBEksportuj, &QPushButton::clicked, this, [this] { runCommand(dialogs_, [this] { exportTable(); }); });
    connect(BBZamknij, &QPushButton::clicked, this, &QDialog::close);
    // Sets the buttons for the still empty grids before the first show.
    updateButtons();
}

TFormHistoria::~TFormHistoria() = default;

void TFormHistoria::refresh() {
    // The register is matched by its text, so the choice survives the reload if that register
    // still exists; otherwise the combo is left on the item it picks after refilling.
    const QString current = CBKasa->currentText();
    const std::vector<std::string> registers = openHistoryStore(archivePath_)->registers();
    CBKasa->clear();
    for (const std::string& r : registers)
        CBKasa->addItem(QString::fromStdString(r));
    if (const int i = CBKasa->findText(current); i >= 0) CBKasa->setCurrentIndex(i);
    show_();
}

ReportQuery TFormHistoria::query() const {
    // The table is passed as the combo index: 0 groups, 1 codes, 2 deposits, in the order the
    // items were added.
    return {CBKasa->currentText().toStdString(), CBTabela->currentIndex(), dayOf(EdOd), dayOf(EdDo)};
}

void TFormHistoria::show_() {
    // The report is cleared first, so with no registers every view is filled empty.
    report_ = {};
    // The table the report was computed for is kept apart, so fillSales and the export lay out
    // columns for this report and not for a later combo change.
    reportTable_ = CBTabela->currentIndex();
    if (CBKasa->count() > 0) {
        const ReportQuery q = query();
        // The range is checked before the long computation starts.
        checkReportRange(q.fromDay, q.toDay);
        // A year of a full code table takes a moment.
        dialogs_.runWithWait("Liczę sprzedaż z historii...",
                             [&] { report_ = computeReport(*openHistoryStore(archivePath_), q); });
    }
    fillSales();
    updateChart();
    fillReadings();
    updateButtons();
}

void TFormHistoria::fillSales() {
    // The top is cut from a copy: report_ keeps every row for the totals and for the count of rows
    // left out.
    PeriodReport shown = report_;
    if (SENajlepsze->value() > 0) keepTopRows(shown, SENajlepsze->value());
    // Deposits have five columns (number, issued value and amount, returned value and amount); the
    // other tables have four.
    const bool deposits = reportTable_ == 2;
    sales_->clear();
    sales_->setHorizontalHeaderLabels(deposits ? QStringList{"Numer", "Wartość wyd.", "Ilość wyd.", "Wartość zwr.",
                                                             "Ilość zwr."}
                                               : QStringList{"Numer", "Nazwa", "Wartość", "Ilość"});
    // Money is held in ten-thousandths: 123456 units become 12.3456, shown as "12.35" but sorted
    // by 12.3456.
    const auto money = [this](std::int64_t units) {
        const double v = static_cast<double>(units) / 10000;
        return numberItem(QString::fromStdString(formatText("%.2f", {v}, numbers_)), v);
    };
    // Amounts are held in thousandths: 1500 becomes 1.5, shown as "1.500".
    const auto amount = [this](std::int64_t thousandths) {
        const double v = static_cast<double>(thousandths) / 1000;
        return numberItem(QString::fromStdString(formatText("%.3f", {v}, numbers_)), v);
    };
    for (const ReportRow& r : shown.rows) {
        // The number column's Qt::UserRole holds the record number, which selectedNumbers and
        // shownReport read back as the record's key.
        QList<QStandardItem*> row{numberItem(QString::number(r.number), r.number)};
        if (deposits) {
            row << money(r.sales[0]) << amount(r.sales[1]) << money(r.sales[2]) << amount(r.sales[3]);
        } else {
            auto* name = new QStandardItem(QString::fromStdString(r.name));
            // The name is also its own sort key, so the name column sorts by text.
            name->setData(QString::fromStdString(r.name), Qt::UserRole);
            name->setEditable(false);
            row << name << money(r.sales[0]) << amount(r.sales[1]);
        }
        sales_->appendRow(row);
    }
    // The name takes the room left; numbers keep a width that fits a year's sums.
    QHeaderView* header = GridSprzedaz->horizontalHeader();
    // For deposits every column keeps a fixed starting width; otherwise the name column stretches
    // and the rest get 70 for the number and 130 for sums.
    for (int c = 0; c < sales_->columnCount(); ++c) {
        header->setSectionResizeMode(c, !deposits && c == 1 ? QHeaderView::Stretch : QHeaderView::Interactive);
        if (deposits || c != 1) GridSprzedaz->setColumnWidth(c, c == 0 ? 70 : 130);
    }
    // Unsorted, the rows stay in the report's order (the best first with a top).
    GridSprzedaz->sortByColumn(-1, Qt::AscendingOrder);
    sorted_->sort(-1);

    // Totals come from the whole report, so a top limit changes the rows shown but not the sums.
    const Counters& t = report_.totals;
    const auto m = [](std::int64_t units) { return static_cast<double>(units) / 10000; };
    const auto q = [](std::int64_t thousandths) { return static_cast<double>(thousandths) / 1000; };
    std::string totals =
        deposits ? formatText("Razem: wydania %m (ilość %.3f), zwroty %m (ilość %.3f)",
                              {m(t[0]), q(t[1]), m(t[2]), q(t[3])}, numbers_)
                 : formatText("Razem: wartość %m, ilość %.3f", {m(t[0]), q(t[1])}, numbers_);
    totals += formatText("; odczytów w okresie: %d", {report_.readings}, numbers_);
    // The note appears only when the top limit removed rows.
    if (shown.rows.size() < report_.rows.size())
        totals += formatText(" (pokazano %d najlepszych z %d)",
                             {static_cast<int>(shown.rows.size()), static_cast<int>(report_.rows.size())}, numbers_);
    LbRazem->setText(QString::fromStdString(totals));
}

// At most kMaxChartRecords numbers are kept, in the order the selection lists its rows; being a
// set, the chart lines then follow the record numbers in ascending order.
std::set<int> TFormHistoria::selectedNumbers() const {
    std::set<int> numbers;
    for (const QModelIndex& i : GridSprzedaz->selectionModel()->selectedRows(0))
        if (static_cast<int>(numbers.size()) < kMaxChartRecords) numbers.insert(i.data(Qt::UserRole).toInt());
    return numbers;
}

void TFormHistoria::updateChart() {
    // The cast relies on the period combo's order (day, week, month) matching SeriesStep.
    const auto step = static_cast<SeriesStep>(CBOkres->currentIndex());
    std::vector<std::pair<QString, std::vector<SeriesPoint>>> lines;
    const std::set<int> chosen = CBWykresDla->currentIndex() == 1 ? selectedNumbers() : std::set<int>{};
    // With no selection, even in "selected records" mode, the chart shows one line for the whole
    // table, taken from the report already computed.
    if (chosen.empty()) {
        lines.emplace_back("Cała tabela", salesSeries(report_.byDay, step));
    } else {
        PeriodReport chosenReport;
        // Selected records need a second report limited to their numbers, since only it holds the
        // per-record days.
        dialogs_.runWithWait("Liczę sprzedaż z historii...",
                             [&] { chosenReport = computeReport(*openHistoryStore(archivePath_), query(), chosen); });
        for (const int n : chosen) {
            const auto days = chosenReport.byRecordDay.find(n);
            // A chosen record with no sales in the range still gets an empty line, so it shows in
            // the legend.
            lines.emplace_back(QString("Nr %1").arg(n), days == chosenReport.byRecordDay.end()
                                                            ? std::vector<SeriesPoint>{}
                                                            : salesSeries(days->second, step));
        }
    }
    auto* chart = new QChart;
    chart->setTitle(QString("Wartość sprzedaży (%1) na %2")
                        .arg(QString::fromStdString(numbers_.currencySymbol.empty() ? "zł" : numbers_.currencySymbol),
                             CBOkres->currentText()));
    auto* x = new QDateTimeAxis;
    x->setFormat(step == SeriesStep::Month ? "yyyy-MM" : "yyyy-MM-dd");
    auto* y = new QValueAxis;
    y->setLabelFormat("%.0f");
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    double top = 0;
    QDateTime first, last;
    for (const auto& [name, points] : lines) {
        auto* series = new QLineSeries;
        series->setName(name);
        // Point markers are drawn only for lines with fewer than 60 points.
        series->setPointsVisible(points.size() < 60);
        for (const SeriesPoint& p : points) {
            // Each point is placed at noon of its label's day on the time axis.
            const QDateTime at(dateOf(p.label), QTime(12, 0));
            // The values are in ten-thousandths, the same scale fillSales uses.
            const double value = static_cast<double>(p.value) / 10000;
            series->append(static_cast<qreal>(at.toMSecsSinceEpoch()), value);
            top = std::max(top, value);
            if (!first.isValid() || at < first) first = at;
            if (!last.isValid() || at > last) last = at;
        }
        chart->addSeries(series);
        series->attachAxis(x);
        series->attachAxis(y);
    }
    // With no points at all, the axis still gets a valid range centred on the start day.
    if (!first.isValid()) first = last = QDateTime(EdOd->date(), QTime(12, 0));
    // One day of padding on each side keeps the first and last points off the axis edges.
    x->setRange(first.addDays(-1), last.addDays(1));
    // Ten percent headroom above the highest value; with no positive value the range is 0 to 1, so
    // the axis never has zero height.
    y->setRange(0, top > 0 ? top * 1.1 : 1);
    y->applyNiceNumbers();
    chart->legend()->setVisible(lines.size() > 1);
    // The view releases the chart it held without deleting it, so the old chart is deleted here
    // once the new one is set.
    QChart* old = Wykres->chart();
    Wykres->setChart(chart);
    delete old;
}

void TFormHistoria::fillReadings() {
    // Grid rows and readingIds_ are cleared and filled together: row i of the grid is reading
    // readingIds_[i].
    GridOdczyty->setRowCount(0);
    readingIds_.clear();
    if (CBKasa->count() == 0) return;
    const std::string from = dayOf(EdOd), to = dayOf(EdDo);
    for (const ReadingSummary& r : openHistoryStore(archivePath_)->listReadings(CBKasa->currentText().toStdString())) {
        // The first ten characters of the timestamp are its day; compared as text with the
        // yyyy-MM-dd bounds, both ends of the range included.
        const std::string day = r.takenLocal.substr(0, 10);
        if (day < from || day > to) continue;
        const int row = GridOdczyty->rowCount();
        GridOdczyty->insertRow(row);
        GridOdczyty->setItem(row, 0, new QTableWidgetItem(QString::fromStdString(r.takenLocal)));
        GridOdczyty->setItem(row, 1, new QTableWidgetItem(historyTableName(r.table)));
        auto* count = new QTableWidgetItem(QString::number(r.recordCount));
        count->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        GridOdczyty->setItem(row, 2, count);
        readingIds_.push_back(r.id);
    }
}

void TFormHistoria::deleteReading() {
    const int row = GridOdczyty->currentRow();
    // Without a current row, or with a row outside the id list, nothing happens.
    if (row < 0 || row >= static_cast<int>(readingIds_.size())) return;
    const std::string question = formatText(
        "Czy usunąć z historii sprzedaży odczyt z %s (%s, tabela %s, rekordów: %s)?\r\nSprzedaż zostanie "
        "przeliczona bez niego; usuniętego odczytu nie można przywrócić.",
        {GridOdczyty->item(row, 0)->text().toStdString(), CBKasa->currentText().toStdString(),
         GridOdczyty->item(row, 1)->text().toStdString(), GridOdczyty->item(row, 2)->text().toStdString()});
    // Anything other than Yes leaves the reading in place.
    if (dialogs_.askDestructive(question, Severity::Confirmation, Dialogs::Choices::YesNo) != Dialogs::Answer::Yes)
        return;
    openHistoryStore(archivePath_)->deleteReading(readingIds_[static_cast<std::size_t>(row)]);
    // A full refresh recomputes the sales, chart and readings without the deleted reading.
    refresh();
}

// Rows are rebuilt in the proxy's order by looking up each grid row's record number among the
// report's rows, so both the sort and the top limit carry into the copy. The totals and the other
// fields stay those of the full report.
PeriodReport TFormHistoria::shownReport() const {
    PeriodReport shown = report_;
    shown.rows.clear();
    std::map<int, const ReportRow*> byNumber;
    for (const ReportRow& r : report_.rows)
        byNumber[r.number] = &r;
    for (int row = 0; row < sorted_->rowCount(); ++row)
        shown.rows.push_back(*byNumber.at(sorted_->index(row, 0).data(Qt::UserRole).toInt()));
    return shown;
}

QString TFormHistoria::askExportFile() {
    QString filter;
    QString name = QFileDialog::getSaveFileName(this, "Eksport historii sprzedaży", QString(),
                                                "Arkusz CSV (*.csv);;Skoroszyt XLSX (*.xlsx)", &filter);
    // When the typed name ends in neither .csv nor .xlsx, the extension of the chosen filter is
    // added; an empty name (cancelled) stays empty.
    if (!name.isEmpty() && !name.endsWith(".csv", Qt::CaseInsensitive) && !name.endsWith(".xlsx", Qt::CaseInsensitive))
        name += filter.contains("xlsx") ? ".xlsx" : ".csv";
    return name;
}

void TFormHistoria::exportTable() {
    const QString file = chooseExportFile();
    // An empty name means the export was cancelled.
    if (file.isEmpty()) return;
    // The layout of the sheet follows the table the report was computed for.
    writeSheet(reportSheet(shownReport(), reportTable_), "Historia", file.toStdString());
}

void TFormHistoria::updateButtons() {
    // Deleting needs both a current row and a selection in the readings grid.
    BBUsun->setEnabled(GridOdczyty->currentRow() >= 0 && !GridOdczyty->selectedItems().isEmpty());
    // Export is offered whenever the report has rows, even if the top limit shows fewer.
    BBEksportuj->setEnabled(!report_.rows.empty());
}

void TFormHistoria::showEvent(QShowEvent* event) {
    // Only the first show centres the window on its screen; the saved placement is restored after
    // that, so it can override the centring.
    if (!placed_) {
        placed_ = true;
        if (const QScreen* screen = this->screen()) move(screen->availableGeometry().center() - rect().center());
        restorePlacement(*this, iniFile_, kSection);
    }
    QDialog::showEvent(event);
    // Every show, not only the first, reloads the registers and recomputes the report.
    runCommand(dialogs_, [this] { refresh(); });
}

void TFormHistoria::hideEvent(QHideEvent* event) {
    // The placement is saved on every hide, and restorePlacement reads it on the next first show.
    savePlacement(*this, iniFile_, kSection);
    QDialog::hideEvent(event);
}

} // namespace zelny
