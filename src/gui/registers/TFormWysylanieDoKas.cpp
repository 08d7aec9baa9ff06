/*
 * Shows a window that follows one job run over several registers. run puts one row per register
 * into the table, marked "czeka", and starts the job on a worker thread. Meanwhile the GUI thread
 * keeps handling events until the job ends. RegisterRun status updates are posted back to this
 * thread as queued calls. running_ points at the run only while it works, so Przerwij and Escape
 * can ask it to stop. When the job ends, its outcomes fill the rows and the summary line, and the
 * window waits for Zamknij. An exception from the job hides the window and is thrown again as
 * EZelnyError.
 */
#include "gui/registers/TFormWysylanieDoKas.h"

#include "common/Errors.h"

#include <QApplication>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <atomic>
#include <thread>

namespace zelny {

TFormWysylanieDoKas::TFormWysylanieDoKas(QWidget* parent) : QDialog(parent) {
    setObjectName("FormWysylanieDoKas");
    setWindowTitle("Transmisja do kas");
    LVKasy = new QTableWidget(0, 2, this);
    LVKasy->setObjectName("LVKasy");
    LVKasy->setHorizontalHeaderLabels({"Kasa", "Stan"});
    LVKasy->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LVKasy->setSelectionMode(QAbstractItemView::NoSelection);
    LVKasy->verticalHeader()->hide();
    LVKasy->horizontalHeader()->setStretchLastSection(true);
    lbWynik = new QLabel(this);
    lbWynik->setObjectName("lbWynik");
    btPrzerwij = new QPushButton("&Przerwij", this);
    btPrzerwij->setObjectName("btPrzerwij");
    btZamknij = new QPushButton("&Zamknij", this);
    btZamknij->setObjectName("btZamknij");
    btZamknij->setDefault(true);
    connect(btPrzerwij, &QPushButton::clicked, this, [this] {
        // Outside a run running_ is null, so a click then only disables the button.
        if (running_) running_->stop();
        btPrzerwij->setEnabled(false);
    });
    connect(btZamknij, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lbWynik, 1);
    buttons->addWidget(btPrzerwij);
    buttons->addWidget(btZamknij);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LVKasy, 1);
    layout->addLayout(buttons);
    resize(640, 280);
}

void TFormWysylanieDoKas::reject() {
    // Escape while the registers work asks them to stop, the window stays.
    if (running_) {
        running_->stop();
        btPrzerwij->setEnabled(false);
        return;
    }
    QDialog::reject();
}

std::vector<RegisterOutcome> TFormWysylanieDoKas::run(RegisterRun& run,
                                                      const std::function<std::vector<RegisterOutcome>()>& job) {
    const auto& registers = run.registers();
    LVKasy->setRowCount(static_cast<int>(registers.size()));
    for (int row = 0; row < static_cast<int>(registers.size()); ++row) {
        LVKasy->setItem(row, 0, new QTableWidgetItem(QString::fromStdString(registers[static_cast<std::size_t>(row)].caption())));
        LVKasy->setItem(row, 1, new QTableWidgetItem("czeka"));
    }
    LVKasy->resizeColumnToContents(0);
    lbWynik->clear();
    btPrzerwij->setEnabled(true);
    btPrzerwij->show();
    // Zamknij stays disabled while the job runs, so the window cannot be accepted mid-run.
    btZamknij->setEnabled(false);
    show();

    // The QPointer turns null if the window is deleted, so a status queued after that is dropped
    // instead of touching a destroyed table.
    QPointer<TFormWysylanieDoKas> self(this);
    // onStatus is called from the worker thread. It copies the text into a QString and queues the
    // table update onto this window's thread. index is the row, in the order of run.registers().
    run.onStatus = [self](std::size_t index, const std::string& status) {
        QMetaObject::invokeMethod(
            self, [self, index, text = QString::fromStdString(status)] {
                if (self) self->LVKasy->item(static_cast<int>(index), 1)->setText(text);
            },
            Qt::QueuedConnection);
    };
    running_ = &run;
    std::vector<RegisterOutcome> outcomes;
    std::string failure;
    std::atomic<bool> finished{false};
    // The worker captures locals by reference; they outlive it because join below runs before they
    // go out of scope. outcomes and failure are written only before finished is set and are read
    // only after join.
    std::thread worker([&] {
        try {
            outcomes = job();
        } catch (const std::exception& e) {
            failure = e.what();
        }
        finished = true;
        QMetaObject::invokeMethod(this, [] {}, Qt::QueuedConnection); // wakes the loop below
    });
    QEventLoop loop;
    // WaitForMoreEvents blocks until an event arrives. The empty call the worker posts after
    // setting finished guarantees one more wake-up, so the flag is seen and the loop ends.
    while (!finished)
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    worker.join();
    // Status updates queued before the worker ended are delivered now, while onStatus is still
    // set. The outcome texts below then overwrite them.
    QApplication::processEvents(); // the last states
    running_ = nullptr;
    run.onStatus = nullptr;
    if (!failure.empty()) {
        // The window is hidden before the failure is thrown, so it does not stay up with rows
        // still marked as running.
        hide();
        throw EZelnyError(failure);
    }

    int failed = 0;
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
        LVKasy->item(static_cast<int>(i), 1)->setText(QString::fromStdString(outcomes[i].text));
        if (!outcomes[i].ok) ++failed;
    }
    // The summary counts outcomes whose ok is false; 1 failure among 3 outcomes gives "Nie
    // powiodło się w kasach: 1 z 3.".
    lbWynik->setText(failed == 0 ? "Transmisja do wszystkich kas zakończona."
                                 : QString("Nie powiodło się w kasach: %1 z %2.").arg(failed).arg(outcomes.size()));
    btPrzerwij->hide();
    btZamknij->setEnabled(true);
    btZamknij->setFocus();
    return outcomes;
}

} // namespace zelny
