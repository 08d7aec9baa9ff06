// zelny4: the desktop program.
#include "gui/Program.h"
#include "gui/app/TFormMain.h"
#include "gui/QtDialogs.h"
#include "gui/SystemLocale.h"
#include "gui/TerminationSignals.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <cstdio>

namespace {

// Prints the time from the program's start to the first paint of a window.
class StartupTimer : public QObject {
public:
    explicit StartupTimer(const QElapsedTimer& started) : started_(started) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            std::fprintf(stderr, "start-up: %lld ms\n", static_cast<long long>(started_.elapsed()));
            watched->removeEventFilter(this);
        }
        return false;
    }

private:
    const QElapsedTimer& started_;
};

} // namespace

int main(int argc, char** argv) {
    QElapsedTimer started;
    started.start();
    QApplication app(argc, argv);
    QApplication::setApplicationName("Zelny 4");
    QApplication::setOrganizationName("KWOR S.C.");
    QApplication::setApplicationVersion("4.01");

    zelny::installPolishQtTexts();

    const QStringList arguments = QApplication::arguments();
    const QString document = arguments.size() > 1 ? arguments.at(1) : QString();
    try {
        zelny::Program program({});
        // SIGTERM and SIGHUP end the program as closing its main window
        // would, but without asking: nothing typed is lost.
        zelny::TerminationSignals termination;
        QObject::connect(&termination, &zelny::TerminationSignals::received, [&program] { program.terminate(); });
        // ZELNY_STARTUP_TIME=1 prints the time from start to the main window's first paint.
        StartupTimer timer(started);
        if (qEnvironmentVariableIsSet("ZELNY_STARTUP_TIME")) program.formMain().installEventFilter(&timer);
        program.show(document);
        const int result = QApplication::exec();
        program.finish();
        return result;
    } catch (const std::exception& e) {
        // A settings value of the wrong type, or settings that cannot be written.
        QMessageBox box(QMessageBox::Critical, "Zelny 4", zelny::messageText(e.what()));
        box.addButton("OK", QMessageBox::AcceptRole);
        box.exec();
        return 1;
    }
}
