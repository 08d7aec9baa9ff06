#include "gui/TerminationSignals.h"

#include <QGuiApplication>
#include <QSessionManager>

namespace zelny {

// Windows ends a session (a shutdown, a logout) with a message to the
// program's windows, which Qt passes on as its request to commit data: the
// program then ends in order, as on SIGTERM elsewhere.
TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
    connect(qGuiApp, &QGuiApplication::commitDataRequest, this,
            [this](QSessionManager&) { emit received(); });
}

TerminationSignals::~TerminationSignals() = default;

} // namespace zelny
