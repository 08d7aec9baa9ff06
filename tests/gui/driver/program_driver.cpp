// Drives the real zelny4 from inside its own process: loaded with
// LD_PRELOAD, it starts with the application object and plays the steps of
// ZELNY_DRIVE (separated by ";") on the real windows with key events,
// writing what it saw to the file ZELNY_DRIVE_OUT (at the end also
// "zsh: <line>|<line>|…", what the communication window last showed). The
// test that started the program reads that file and decides; this only
// plays and reports.
//
//   idle            waits until the main window stands alone on the screen
//   konfig:N        Konfiguracja, Tak, model entry N, OK
//   kody:NAME       opens Kody and adds a code named NAME
//   ready           writes "ready"
//   recovery:A      answers the recovery question (A: tak or nie), writes "asked: <question>"
//   send            Kody's "Wyślij kody do kasy", Wyślij; writes "transmitting" once "Przerwij" shows
//   report          writes "kody: <name>|<name>|…" from the Kody grid
//   close           closes the main window; a save question is written ("asked: …") and answered Nie
#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>

namespace {

QWidget* topLevel(const char* name) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name) return w;
    return nullptr;
}

void report(const QString& line) {
    QFile out(qEnvironmentVariable("ZELNY_DRIVE_OUT"));
    if (out.open(QIODevice::Append | QIODevice::Text)) out.write((line + "\n").toUtf8());
}

// Clicked from the event loop, not from inside a step: a command that opens
// a modal window must not hold up the steps that answer it.
void clickLater(const char* button) {
    auto* b = topLevel("FormMain")->findChild<QToolButton*>(button);
    QTimer::singleShot(0, b, &QToolButton::click);
}

QMessageBox* messageBox() {
    return qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
}

QTableView* kodyGrid() {
    QWidget* kody = topLevel("FormKody");
    return kody ? kody->findChild<QTableView*>() : nullptr;
}

int column(QTableView* grid, const QString& title) {
    QAbstractItemModel* m = grid->model();
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->headerData(c, Qt::Horizontal).toString() == title) return c;
    return -1;
}

QLineEdit* openCellEditor(QTableView* grid) {
    for (QLineEdit* e : grid->viewport()->findChildren<QLineEdit*>())
        if (e->isVisible()) return e;
    return nullptr;
}

// One step: called every tick until it says it is done; phase counts its
// own progress.
struct Step {
    std::function<bool(int& phase)> tick;
    int phase = 0;
};

class Driver : public QObject {
public:
    Driver() {
        const QStringList steps = qEnvironmentVariable("ZELNY_DRIVE").split(';', Qt::SkipEmptyParts);
        for (const QString& s : steps)
            steps_.push_back(make(s.section(':', 0, 0), s.section(':', 1)));
        timer_.setInterval(100);
        connect(&timer_, &QTimer::timeout, this, [this] {
            if (next_ >= steps_.size()) return timer_.stop();
            if (steps_[next_].tick(steps_[next_].phase)) ++next_;
        });
        timer_.start();
        // What the communication window last said, once every event loop has ended.
        connect(qApp, &QCoreApplication::aboutToQuit, this, [] {
            QWidget* zsh = topLevel("FormZSH");
            if (auto* output = zsh ? zsh->findChild<QPlainTextEdit*>() : nullptr)
                if (!output->toPlainText().isEmpty()) report("zsh: " + output->toPlainText().replace('\n', '|'));
        });
    }

private:
    Step make(const QString& name, const QString& arg) {
        if (name == "idle") return {[this](int&) { return idle(); }};
        if (name == "ready") return {[](int&) {
            report("ready");
            return true;
        }};
        if (name == "konfig") return {[this, entry = arg.toInt()](int& phase) { return konfig(phase, entry); }};
        if (name == "kody") return {[this, arg](int& phase) { return kody(phase, arg); }};
        if (name == "recovery") return {[arg](int&) {
            QMessageBox* box = messageBox();
            if (!box || !box->text().startsWith("Program nie został")) return false;
            report("asked: " + box->text());
            QTest::keyClick(box, arg == "tak" ? Qt::Key_T : Qt::Key_N);
            return true;
        }};
        if (name == "send") return {[](int& phase) { return send(phase); }};
        if (name == "report") return {[this](int& phase) { return reportKody(phase); }};
        if (name == "close") return {[](int& phase) {
            if (phase == 0) {
                QTimer::singleShot(0, topLevel("FormMain"), [] { topLevel("FormMain")->close(); });
                phase = 1;
                return false;
            }
            QMessageBox* box = messageBox();
            if (phase == 1 && box) {
                report("asked: " + box->text());
                QTest::keyClick(box, Qt::Key_N);
                phase = 2;
            }
            return false; // the program ends
        }};
        report("unknown step " + name);
        return {[](int&) { return true; }};
    }

    // The main window alone, for half a second.
    bool idle() {
        QWidget* main = topLevel("FormMain");
        QWidget* wait = topLevel("FormWait");
        const bool alone = main && main->isVisible() && !QApplication::activeModalWidget() &&
                           !(wait && wait->isVisible());
        quiet_ = alone ? quiet_ + 1 : 0;
        if (quiet_ < 5) return false;
        quiet_ = 0;
        return true;
    }

    bool konfig(int& phase, int entry) {
        switch (phase) {
        case 0:
            clickLater("TBKonfig");
            phase = 1;
            return false;
        case 1:
            if (QMessageBox* box = messageBox()) {
                QTest::keyClick(box, Qt::Key_T); // Tak
                phase = 2;
            }
            return false;
        case 2: {
            QWidget* dialog = QApplication::activeModalWidget();
            if (!dialog || dialog->objectName() != "FormKonfig") return false;
            auto* kasa = dialog->findChild<QComboBox*>("CBKasa");
            while (kasa->currentIndex() < entry)
                QTest::keyClick(kasa, Qt::Key_Down);
            while (kasa->currentIndex() > entry)
                QTest::keyClick(kasa, Qt::Key_Up);
            auto* kaucje = dialog->findChild<QComboBox*>("CBKaucje");
            while (kaucje->currentIndex() < 1)
                QTest::keyClick(kaucje, Qt::Key_Down);
            QTest::keyClick(dialog, Qt::Key_Return);
            phase = 3;
            return false;
        }
        default:
            return idle();
        }
    }

    bool kody(int& phase, const QString& name) {
        QTableView* grid = kodyGrid();
        switch (phase) {
        case 0:
            clickLater("TBKody");
            phase = 1;
            return false;
        case 1:
            if (!grid || !grid->isVisible()) return false;
            grid->setFocus();
            QTest::keyClick(grid, Qt::Key_Return); // a new code, its name open
            phase = 2;
            return false;
        case 2: {
            QLineEdit* editor = openCellEditor(grid);
            if (!editor) return false;
            QTest::keyClicks(editor, name);
            QTest::keyClick(editor, Qt::Key_Return); // stores it and adds the next code
            phase = 3;
            return false;
        }
        case 3:
            // The next code is not wanted: its cell, then the record, dropped.
            if (QLineEdit* editor = openCellEditor(grid)) QTest::keyClick(editor, Qt::Key_Escape);
            QTest::keyClick(grid, Qt::Key_Escape);
            phase = 4;
            return false;
        default: {
            const QModelIndex cell = grid->model()->index(0, column(grid, "Nazwa"));
            return !openCellEditor(grid) && grid->model()->rowCount() == 1 &&
                   grid->model()->data(cell).toString() == name;
        }
        }
    }

    static bool send(int& phase) {
        QWidget* modal = QApplication::activeModalWidget();
        switch (phase) {
        case 0: {
            auto* action = topLevel("FormKody")->findChild<QAction*>("MIWyslanie");
            QTimer::singleShot(0, action, &QAction::trigger);
            phase = 1;
            return false;
        }
        case 1:
            if (QMessageBox* box = messageBox()) {
                report("told: " + box->text());
                QTest::keyClick(box, Qt::Key_Return);
                return false;
            }
            if (!modal || modal->objectName() != "FormWyslanie") {
                if (modal) report("modal " + modal->objectName() + " " + modal->metaObject()->className());
                return false;
            }
            QTest::keyClick(modal, Qt::Key_Return); // Wyślij
            phase = 2;
            return false;
        default:
            if (QMessageBox* box = messageBox()) {
                report("asked: " + box->text());
                return true;
            }
            for (QPushButton* b : topLevel("FormZSH")->findChildren<QPushButton*>())
                if (b->text() == "&Przerwij" && b->isVisible() && b->isEnabled()) {
                    report("transmitting");
                    return true;
                }
            return false;
        }
    }

    bool reportKody(int& phase) {
        if (phase == 0) {
            clickLater("TBKody");
            phase = 1;
            return false;
        }
        QTableView* grid = kodyGrid();
        if (!grid || !grid->isVisible()) return false;
        QStringList names;
        const int c = column(grid, "Nazwa");
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            names << grid->model()->data(grid->model()->index(r, c)).toString();
        report("kody: " + names.join('|'));
        return true;
    }

    std::vector<Step> steps_;
    std::size_t next_ = 0;
    int quiet_ = 0;
    QTimer timer_;
};

void startDriver() {
    if (qEnvironmentVariableIsSet("ZELNY_DRIVE")) QTimer::singleShot(0, [] { new Driver; });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startDriver)
