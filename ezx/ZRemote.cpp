// SPDX-License-Identifier: GPL-2.0-or-later
#include "ZRemote.h"

#include "ZApplication.h"
#include "ZMainWidget.h"
#include "ZOptionsMenu.h"
#include "ZScreen.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QTimer>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

namespace {

const QEvent::Type WakeEvent = static_cast<QEvent::Type>(QEvent::registerEventType());
const QEvent::Type TickEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

QByteArray unknownCommand()
{
    return QByteArrayLiteral("error unknown command");
}

// Where a phone key press goes: an open menu, else what has the focus on the top screen.
QWidget* keyTarget()
{
    ZMainWidget* top = ZScreen::instance()->topScreen();
    if (!top)
        return nullptr;
    if (ZOptionsMenu* menu = ZScreenDump::leftMenu(top); menu && menu->isOpen())
        return menu;
    QWidget* focus = top->focusWidget();
    return focus ? focus : top;
}

// While it lives, a reader of the replies that went away shows as EPIPE from
// write() instead of a SIGPIPE that would end the process. The signal stays
// as it is for the programs that the application starts.
class PipeSignalHeld {
public:
    PipeSignalHeld()
    {
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeSignal, &saved);
    }
    ~PipeSignalHeld()
    {
        // Takes the signal that a failed write left pending, then lets it through again.
        if (!sigismember(&saved, SIGPIPE)) {
            const timespec now = {0, 0};
            while (sigtimedwait(&pipeSignal, nullptr, &now) == SIGPIPE) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &saved, nullptr);
    }
    PipeSignalHeld(const PipeSignalHeld&) = delete;
    PipeSignalHeld& operator=(const PipeSignalHeld&) = delete;

private:
    sigset_t pipeSignal;
    sigset_t saved;
};

// Writes all of data; false when it cannot (the reader went away).
bool writeAll(int fd, const char* data, qsizetype size)
{
    for (qsizetype done = 0; done < size;) {
        const ssize_t n = write(fd, data + done, size_t(size - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

} // namespace

// Started by the application given "-remote". Nothing refers to this part of
// the stand-in, so the linker is told to keep it by this name (CMakeLists.txt).
extern "C" const bool ezxRemoteOption;
const bool ezxRemoteOption =
    ZApplication::addOptionPart("-remote", [](ZApplication& application) -> QObject* {
        // Icons lie beside the program; one started by bare name was found on PATH.
        const QString start = QString::fromLocal8Bit(application.argv()[0]);
        const qsizetype slash = start.lastIndexOf(QLatin1Char('/'));
        return new ZRemote(slash < 0 ? QCoreApplication::applicationDirPath() + QLatin1Char('/')
                                     : start.left(slash + 1),
                           &application);
    });

ZRemote::ZRemote(const QString& programDir, QObject* parent, Channel channel)
    : QObject(parent), screenDump(programDir)
{
    urgent.replyPrefix = "!";
    connect(QAbstractEventDispatcher::instance(thread()), &QAbstractEventDispatcher::aboutToBlock,
            this, &ZRemote::onAboutToBlock);
    // A key that quits ends the main loop before the program is idle again.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &ZRemote::answerBoth);
    if (auto* application = qobject_cast<ZApplication*>(qApp)) {
        connect(application, &ZApplication::busyChanged, this,
                [this](bool isBusy) { busy = isBusy; });
        connect(application, &ZApplication::progressChanged, this,
                [this](qint64 received, qint64 total) {
                    progress = {received, total};
                });
    }
    if (channel == Direct)
        return;

    // Shell commands inherit the standard streams: they must neither eat
    // command lines nor write between the replies.
    std::fflush(stdout);
    inputFd = fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3);
    replyFd = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    const int devNull = open("/dev/null", O_RDONLY | O_CLOEXEC);
    dup2(devNull, STDIN_FILENO);
    close(devNull);
    dup2(STDERR_FILENO, STDOUT_FILENO);

    if (inputFd < 0 || pipe2(stopFds, O_CLOEXEC) < 0) {
        endInput();
        return;
    }
    reader = std::thread([this] { readInput(); });
}

ZRemote::~ZRemote()
{
    if (reader.joinable()) {
        const char stop = 0;
        [[maybe_unused]] const ssize_t written = write(stopFds[1], &stop, 1);
        reader.join();
    }
    for (const int fd : {inputFd, replyFd, stopFds[0], stopFds[1]}) {
        if (fd >= 0)
            close(fd);
    }
}

int ZRemote::keyCode(const QString& name)
{
    // Eight names, looked through in turn: no table to build at the first key.
    static constexpr struct {
        const char* name;
        int code;
    } names[] = {
        {"up", Qt::Key_Up},       {"down", Qt::Key_Down},     {"left", Qt::Key_Left},
        {"right", Qt::Key_Right}, {"select", Qt::Key_Return}, {"soft1", Qt::Key_F1},
        {"soft2", Qt::Key_F2},    {"back", Qt::Key_F3},
    };
    for (const auto& known : names)
        if (name == QLatin1String(known.name))
            return known.code;
    // "0x" and one to eight hex digits, checked by hand: a pattern would be
    // compiled (and its matcher generated) at the first key of every run.
    if (!name.startsWith(QLatin1String("0x")))
        return 0;
    const QStringView digits = QStringView(name).sliced(2);
    if (digits.isEmpty() || digits.size() > 8 ||
        !std::all_of(digits.begin(), digits.end(),
                     [](QChar c) { return c.unicode() < 128 && std::isxdigit(c.unicode()); }))
        return 0;
    const uint code = digits.toUInt(nullptr, 16);
    return code <= uint(INT_MAX) ? int(code) : 0;
}

QString ZRemote::execute(const QString& line)
{
    return QString::fromUtf8(run(line, nullptr));
}

QByteArray ZRemote::run(const QString& line, Lane* lane)
{
    const QString command = line.trimmed();
    // The name ends at the first ASCII blank (as "\\s" would find it, with no
    // pattern compiled at the first command of every run).
    const auto blank = std::find_if(command.begin(), command.end(), [](QChar c) {
        return c.unicode() < 128 && std::isspace(c.unicode());
    });
    const qsizetype end = blank == command.end() ? -1 : blank - command.begin();
    const QString name = command.left(end);
    const QString argument = end < 0 ? QString() : command.mid(end + 1).trimmed();

    if (name == QLatin1String("key"))
        return pressKey(argument);
    if (name == QLatin1String("text")) {
        // Blanks are typed too: only the one that ends the command name goes.
        const qsizetype start = line.indexOf(name) + name.size() + 1;
        return start <= line.size() ? typeText(line.mid(start)) : unknownCommand();
    }
    if (name == QLatin1String("wait"))
        return waitFor(argument, lane);
    if (name == QLatin1String("shot") && !argument.isEmpty())
        return shot(argument);
    if (command == QLatin1String("dump"))
        return screenDump.dump(busy ? std::optional(progress) : std::nullopt);
    return unknownCommand();
}

QByteArray ZRemote::pressKey(const QString& name)
{
    const int key = keyCode(name);
    if (key == 0)
        return unknownCommand();
    QWidget* target = keyTarget();
    if (!target)
        return QByteArrayLiteral("error no screen is shown");
    // Posted, not sent: the key may open a modal wait that only a later key
    // ends, and that later key must still get its turn.
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier));
    return QByteArrayLiteral("ok");
}

QByteArray ZRemote::typeText(const QString& text)
{
    QWidget* target = keyTarget();
    if (!target)
        return QByteArrayLiteral("error no screen is shown");
    // Characters without a key of their own, as a desktop keyboard's layout
    // types them: a digit is typed as itself, not by multi-tap.
    for (qsizetype at = 0; at < text.size();) {
        // A character outside the BMP is one press.
        const qsizetype length = text.at(at).isHighSurrogate() && at + 1 < text.size() ? 2 : 1;
        const QString typed = text.mid(at, length);
        at += length;
        QCoreApplication::postEvent(
            target, new QKeyEvent(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, typed));
        QCoreApplication::postEvent(
            target, new QKeyEvent(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, typed));
    }
    return QByteArrayLiteral("ok");
}

QByteArray ZRemote::waitFor(const QString& ms, Lane* lane)
{
    bool ok = false;
    const int delay = ms.toInt(&ok);
    if (!ok || delay < 0)
        return unknownCommand();
    // Precise: a coarse timer may fire early, before the notice a test waits out.
    // A wait run through execute() directly has no reply to give.
    QTimer::singleShot(delay, Qt::PreciseTimer, this, [lane] {
        if (lane) {
            lane->reply = QByteArrayLiteral("ok");
            lane->carriedOut = true;
        }
    });
    return QByteArray();
}

QByteArray ZRemote::shot(const QString& path)
{
    if (!ZScreen::instance()->grab().save(path, "PNG"))
        return QByteArrayLiteral("error cannot write ") + path.toUtf8();
    return QByteArrayLiteral("ok");
}

void ZRemote::feed(const QString& line)
{
    const QString command = line.trimmed();
    if (command.startsWith(QLatin1Char('!')))
        enqueue(urgent, {command.mid(1), false});
    else
        enqueue(plain, {line, false});
}

void ZRemote::enqueue(Lane& lane, const Command& command)
{
    {
        QMutexLocker lock(&mutex);
        lane.queue += command;
    }
    wake();
}

void ZRemote::endInput()
{
    {
        QMutexLocker lock(&mutex);
        inputEnded = true;
    }
    wake();
}

// Gets the GUI thread out of its wait, so that it becomes idle again and takes the line.
void ZRemote::wake()
{
    QCoreApplication::postEvent(this, new QEvent(WakeEvent));
}

bool ZRemote::event(QEvent* event)
{
    if (event->type() == TickEvent) {
        tick();
        return true;
    }
    if (event->type() == WakeEvent)
        return true;
    return QObject::event(event);
}

bool ZRemote::hasWork()
{
    if (quitting)
        return false;
    QMutexLocker lock(&mutex);
    const auto ready = [](const Lane& lane) {
        return lane.running ? lane.carriedOut : !lane.queue.isEmpty();
    };
    return ready(urgent) || (!busy && ready(plain)) || (inputEnded && allAnswered());
}

void ZRemote::onAboutToBlock()
{
    // Quitting from a nested loop (a page waiting for its answer) woke only
    // that loop: the main loop would sleep until its next timer.
    if (quitting) {
        QCoreApplication::postEvent(this, new QEvent(WakeEvent));
        return;
    }
    // Posted rather than done here, so that timers already due fire first.
    if (tickPosted || !hasWork())
        return;
    tickPosted = true;
    QCoreApplication::postEvent(this, new QEvent(TickEvent));
}

void ZRemote::tick()
{
    tickPosted = false;
    advance(urgent);
    if (!busy)
        advance(plain);

    // The end of the input quits even while busy: the application's work
    // is then stopped as the user's quitting would stop it.
    QMutexLocker lock(&mutex);
    if (inputEnded && !quitting && allAnswered()) {
        quitting = true;
        lock.unlock();
        QCoreApplication::exit(0);
    }
}

bool ZRemote::allAnswered() const
{
    return !urgent.running && !plain.running && urgent.queue.isEmpty() && plain.queue.isEmpty();
}

void ZRemote::advance(Lane& lane)
{
    if (quitting || !answerRunning(lane))
        return;
    QMutexLocker lock(&mutex);
    if (lane.queue.isEmpty())
        return;
    const Command command = lane.queue.takeFirst();
    lock.unlock();

    lane.running = true;
    lane.carriedOut = false;
    lane.reply =
        command.tooLong ? QByteArrayLiteral("error line too long") : run(command.line, &lane);
    lane.carriedOut = !lane.reply.isEmpty();
}

bool ZRemote::answerRunning(Lane& lane)
{
    if (lane.running && lane.carriedOut) {
        lane.running = false;
        writeReply(lane.replyPrefix, lane.reply);
    }
    return !lane.running;
}

void ZRemote::answerBoth()
{
    answerRunning(urgent);
    answerRunning(plain);
}

void ZRemote::writeReply(const QByteArray& prefix, const QByteArray& answer)
{
    if (replyFd >= 0) {
        const PipeSignalHeld held;
        if (!writeAll(replyFd, prefix.constData(), prefix.size()) ||
            !writeAll(replyFd, answer.constData(), answer.size()) || !writeAll(replyFd, "\n", 1)) {
            // Nobody reads the replies any more: the session is over.
            close(replyFd);
            replyFd = -1;
            quitting = true;
            QCoreApplication::exit(0);
            return;
        }
    }
    if (isSignalConnected(QMetaMethod::fromSignal(&ZRemote::replied)))
        emit replied(QString::fromUtf8(prefix + answer));
}

static bool isUrgentLine(const QByteArray& start, const char* more, const char* end)
{
    // As feed() reads it: the first character after the blanks.
    const auto first = [](const char* from, const char* to) {
        while (from < to && std::isspace(static_cast<unsigned char>(*from)))
            ++from;
        return from < to ? *from : '\0';
    };
    const char shown = first(start.cbegin(), start.cend());
    return (shown ? shown : first(more, end)) == '!';
}

void ZRemote::readInput()
{
    // Bytes of the line read so far; dropping: the line has grown too long.
    QByteArray line;
    bool dropping = false;
    char buffer[4096];
    for (;;) {
        pollfd fds[2] = {{inputFd, POLLIN, 0}, {stopFds[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (fds[1].revents != 0)
            return;
        const ssize_t n = read(inputFd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        // Each byte is looked at once: a line end ends the line, else it grows to the cap.
        for (const char *next = buffer, *end = buffer + n; next < end;) {
            const auto* lineEnd = static_cast<const char*>(std::memchr(next, '\n', end - next));
            const char* stop = lineEnd ? lineEnd : end;
            if (!dropping && line.size() + (stop - next) > MaxLineBytes) {
                dropping = true;
                // An urgent line is answered in its own lane, busy or not.
                Lane& lane = isUrgentLine(line, next, stop) ? urgent : plain;
                line.clear();
                enqueue(lane, {QString(), true});
            }
            if (!dropping)
                line.append(next, stop - next);
            if (!lineEnd)
                break;
            if (!dropping)
                feed(QString::fromUtf8(line));
            line.clear();
            dropping = false;
            next = lineEnd + 1;
        }
    }
    if (!dropping && !line.isEmpty())
        feed(QString::fromUtf8(line));
    endInput();
}
