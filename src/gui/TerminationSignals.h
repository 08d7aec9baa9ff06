#pragma once
// SIGTERM and SIGHUP (a shutdown, a logout, `kill`) turned into a Qt signal:
// the handler does nothing but write one byte to a socket pair, whose other
// end a socket notifier reads inside the event loop.
#include <QObject>

class QSocketNotifier;

namespace zelny {

class TerminationSignals : public QObject {
    Q_OBJECT
public:
    // Installs the handlers; only one object may exist at a time.
    explicit TerminationSignals(QObject* parent = nullptr);
    // Puts the default handlers back.
    ~TerminationSignals() override;

signals:
    void received();

private:
    void readPending();

    int sockets_[2] = {-1, -1};
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace zelny
