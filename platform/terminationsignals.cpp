/*
 * Turns the listed termination signals into a Qt signal. The constructor makes a socket pair,
 * watches its read end with a QSocketNotifier and installs onSignal for each signal. onSignal
 * writes the signal number as one byte, and readSignals reads the bytes on the event loop and
 * emits received for each. The pair is file-static, so only the first object installs anything.
 * The destructor of that object restores default handling and closes both ends.
 */
#include "platform/terminationsignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The handler may only do async-signal-safe work: it writes the signal's
// number into a socket that the event loop watches.
int s_fds[2] = { -1, -1 };
const int Signals[] = { SIGTERM, SIGINT, SIGHUP };

void onSignal(int signalNumber)
{
    // errno is saved and put back because write may change it beneath the code the signal
    // interrupted.
    const int saved = errno;
    const char byte = char(signalNumber);
    [[maybe_unused]] const ssize_t n = ::write(s_fds[1], &byte, 1);
    errno = saved;
}

} // namespace

TerminationSignals::TerminationSignals(QObject *parent)
    : QObject(parent)
{
    if (s_fds[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, s_fds) != 0)
        return;
    // With both ends non-blocking, the handler's write fails at once when the buffer is full, and
    // the read loop ends when the socket is empty.
    for (int fd : s_fds)
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    m_notifier = new QSocketNotifier(s_fds[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readSignals);
    struct sigaction action { };
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signalNumber : Signals)
        ::sigaction(signalNumber, &action, nullptr);
}

TerminationSignals::~TerminationSignals()
{
    if (!m_notifier)
        return;
    struct sigaction action { };
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int signalNumber : Signals)
        ::sigaction(signalNumber, &action, nullptr);
    delete m_notifier;
    m_notifier = nullptr;
    ::close(s_fds[0]);
    ::close(s_fds[1]);
    s_fds[0] = s_fds[1] = -1;
}

void TerminationSignals::readSignals()
{
    char byte = 0;
    // One activation may carry several queued bytes, so the loop reads until read stops returning
    // 1.
    while (::read(s_fds[0], &byte, 1) == 1)
        emit received(int(byte));
}
