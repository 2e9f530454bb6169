// SPDX-License-Identifier: GPL-2.0-or-later
#include "ZApplication.h"

#include "ZScreen.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

// QApplication keeps a reference to argc for its whole life, and callers may
// hand us a reference to a copy of their own that goes away.
static int storedArgc = 0;
// The signal handler writes to [0]; the event loop reads [1].
static int signalFds[2] = {-1, -1};

namespace {

struct OptionPartEntry {
    const char* option;
    ZApplication::OptionPart start;
};

QList<OptionPartEntry>& optionPartEntries()
{
    static QList<OptionPartEntry> entries;
    return entries;
}

bool hasOption(int argc, char** argv, const char* option)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], option) == 0)
            return true;
    }
    return false;
}

bool hasOptionPart(int argc, char** argv)
{
    for (const OptionPartEntry& entry : std::as_const(optionPartEntries())) {
        if (hasOption(argc, argv, entry.option))
            return true;
    }
    return false;
}

} // namespace

static int& argcForQt(int argc, char** argv)
{
    storedArgc = argc;
    // The option parts (the remote control) work when the loop is about to
    // wait, as the UNIX event dispatcher reports it; the GLib one reports it differently.
    if (hasOptionPart(argc, argv))
        qputenv("QT_NO_GLIB", "1");
    return storedArgc;
}

static void onFrameworkSignal(int number)
{
    const int savedErrno = errno;
    const char code = number == SIGUSR1 ? 's' : 'q';
    [[maybe_unused]] const ssize_t written = write(signalFds[0], &code, 1);
    errno = savedErrno;
}

ZApplication::ZApplication(int& argc, char** argv, Type)
    : QApplication(argcForQt(argc, argv), argv), startArgv(argv)
{
    listenForFrameworkRequests();
    startOptionParts();
}

ZApplication::~ZApplication()
{
    qDeleteAll(optionParts);
    // The display and its screens go while the application they need is still there.
    const QList<QWidget*> windows = topLevelWidgets();
    for (QWidget* window : windows) {
        if (qobject_cast<ZScreen*>(window))
            delete window;
    }
    std::signal(SIGUSR1, SIG_DFL);
    std::signal(SIGUSR2, SIG_DFL);
    delete signalNotifier;
    for (int& fd : signalFds) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

void ZApplication::slotShutdown()
{
    quit();
}

void ZApplication::slotQuickQuit()
{
    quit();
}

bool ZApplication::addOptionPart(const char* option, OptionPart start)
{
    optionPartEntries().append({option, start});
    return true;
}

void ZApplication::startOptionParts()
{
    for (const OptionPartEntry& entry : std::as_const(optionPartEntries())) {
        if (hasOption(storedArgc, startArgv, entry.option))
            optionParts.append(entry.start(*this));
    }
}

void ZApplication::setBusy(bool busy)
{
    busyFlag = busy;
    emit busyChanged(busy);
    if (!busy)
        setProgress(-1, -1);
}

void ZApplication::setProgress(qint64 received, qint64 total)
{
    receivedBytes = received;
    totalBytes = total;
    emit progressChanged(received, total);
}

// The handler only writes a byte; the slots run from the event loop.
void ZApplication::listenForFrameworkRequests()
{
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalFds) != 0) {
        qWarning("ZApplication: no socket pair for SIGUSR1/SIGUSR2: %s", std::strerror(errno));
        return;
    }
    // A burst of signals must never block the handler.
    fcntl(signalFds[0], F_SETFL, fcntl(signalFds[0], F_GETFL) | O_NONBLOCK);

    signalNotifier = new QSocketNotifier(signalFds[1], QSocketNotifier::Read, this);
    connect(signalNotifier, &QSocketNotifier::activated, this, [this] {
        char code = 0;
        if (read(signalFds[1], &code, 1) != 1)
            return;
        if (code == 's')
            slotShutdown();
        else
            slotQuickQuit();
    });

    struct sigaction action = {};
    action.sa_handler = onFrameworkSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGUSR1, &action, nullptr);
    sigaction(SIGUSR2, &action, nullptr);
}
