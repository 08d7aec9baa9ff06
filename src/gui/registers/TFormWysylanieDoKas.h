#pragma once
// A command on several registers of the list at once: one line a register
// with its state as it goes, "Przerwij" while they work, "Zamknij" after.
#include "registers/RegisterRun.h"

#include <QDialog>
#include <functional>
#include <vector>

class QLabel;
class QPushButton;
class QTableWidget;

namespace zelny {

class TFormWysylanieDoKas : public QDialog {
    Q_OBJECT
public:
    explicit TFormWysylanieDoKas(QWidget* parent = nullptr);

    // Shows the registers of run, runs job on a thread of its own while the
    // window follows each register's state, and keeps the window open with
    // the result lines until it is closed. The outcomes, in list order.
    std::vector<RegisterOutcome> run(RegisterRun& run,
                                     const std::function<std::vector<RegisterOutcome>()>& job);

    QTableWidget* LVKasy;
    QLabel* lbWynik;
    QPushButton* btPrzerwij;
    QPushButton* btZamknij;

protected:
    void reject() override;

private:
    RegisterRun* running_ = nullptr;
};

} // namespace zelny
