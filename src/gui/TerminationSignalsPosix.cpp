/*
 * Turns SIGTERM and SIGHUP into the received signal through a socket pair. The handler writes one
 * byte to the first socket, reached through a global because a handler has no object. A
 * QSocketNotifier on the second socket drains it inside the event loop. The destructor restores
 * the default handlers before closing both sockets.
 */
#include "gui/TerminationSignals.h"

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace zelny {

namespace {

// A value of -1 means no object exists, and the handler then writes nothing.
volatile sig_atomic_t writeEnd = -1;

// Async-signal-safe: one write(), errno kept for the interrupted code.
void onSignal(int) {
    const int saved = errno;
    const char byte = 1;
    const ssize_t written = writeEnd >= 0 ? ::write(writeEnd, &byte, 1) : 0;
    (void)written; // a full pipe already holds a request
    errno = saved;
}

void install(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // SA_RESTART makes system calls interrupted by the signal resume instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    for (const int sig : {SIGTERM, SIGHUP})
        sigaction(sig, &action, nullptr);
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
    // Non-blocking: a full buffer makes the handler's write fail instead of blocking, and it lets
    // the drain loop in readPending end once the socket is empty.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, sockets_) != 0)
        throw std::runtime_error("socketpair");
    writeEnd = sockets_[0];
    notifier_ = new QSocketNotifier(sockets_[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::readPending);
    install(onSignal);
}

TerminationSignals::~TerminationSignals() {
    // The handlers are reset before the sockets are closed, so no handler can write to a closed
    // descriptor.
    install(SIG_DFL);
    writeEnd = -1;
    ::close(sockets_[0]);
    ::close(sockets_[1]);
}

void TerminationSignals::readPending() {
    char bytes[16];
    bool any = false;
    // Several pending bytes give a single received signal.
    while (::read(sockets_[1], bytes, sizeof bytes) > 0)
        any = true;
    if (any) emit received();
}

} // namespace zelny
