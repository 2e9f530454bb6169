// SPDX-License-Identifier: GPL-2.0-or-later
#include "ZRemote.h"

#include "ZAppInfoArea.h"
#include "ZApplication.h"
#include "ZListBox.h"
#include "ZListBoxItem.h"
#include "ZMainWidget.h"
#include "ZOptionsMenu.h"
#include "ZScreen.h"
#include "ZSoftKey.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QRegularExpression>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

const QEvent::Type WakeEvent = static_cast<QEvent::Type>(QEvent::registerEventType());
const QEvent::Type TickEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

// The application object while it is busy, else null (also when it is not the toolkit's).
const ZApplication* busyApplication()
{
    const auto* application = qobject_cast<ZApplication*>(QCoreApplication::instance());
    return application && application->isBusy() ? application : nullptr;
}

QString unknownCommand()
{
    return QStringLiteral("error unknown command");
}

// The dump keeps its keys in a fixed order, which QJsonObject (sorted by key) cannot.
QByteArray jsonString(const QString& text)
{
    QByteArray out = "\"";
    for (const char c : text.toUtf8()) {
        if (c == '"' || c == '\\')
            out += '\\' + QByteArray(1, c);
        else if (static_cast<uchar>(c) < 0x20)
            out += "\\u" + QByteArray::number(static_cast<uchar>(c), 16).rightJustified(4, '0');
        else
            out += c;
    }
    return out + '"';
}

QByteArray jsonBool(bool value)
{
    return value ? "true" : "false";
}

using JsonMembers = QList<QPair<QByteArray, QByteArray>>;

QByteArray jsonObject(const JsonMembers& members)
{
    QByteArrayList parts;
    for (const auto& [key, value] : members)
        parts += jsonString(QString::fromLatin1(key)) + ':' + value;
    return '{' + parts.join(',') + '}';
}

QByteArray jsonArray(const QByteArrayList& values)
{
    return '[' + values.join(',') + ']';
}

ZOptionsMenu* leftMenu(const ZMainWidget* screen)
{
    const auto* softKey = screen->findChild<ZSoftKey*>();
    return softKey ? softKey->optMenu(ZSoftKey::LEFT) : nullptr;
}

// Where a phone key press goes: an open menu, else what has the focus on the top screen.
QWidget* keyTarget()
{
    ZMainWidget* top = ZScreen::instance()->topScreen();
    if (!top)
        return nullptr;
    if (ZOptionsMenu* menu = leftMenu(top); menu && menu->isOpen())
        return menu;
    QWidget* focus = top->focusWidget();
    return focus ? focus : top;
}

// Pixmaps hold alpha premultiplied; comparing in that format avoids the
// rounding of converting back, which would tell half-transparent icons apart.
QImage comparable(const QImage& image)
{
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

ZRemote::ZRemote(const QString& programDir, QObject* parent, Channel channel)
    : QObject(parent), progDir(programDir)
{
    urgent.replyPrefix = QStringLiteral("!");
    connect(QAbstractEventDispatcher::instance(thread()), &QAbstractEventDispatcher::aboutToBlock,
            this, &ZRemote::onAboutToBlock);
    // A key that quits ends the main loop before the program is idle again.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &ZRemote::answerBoth);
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
    static const QHash<QString, int> names = {
        {QStringLiteral("up"), Qt::Key_Up},         {QStringLiteral("down"), Qt::Key_Down},
        {QStringLiteral("left"), Qt::Key_Left},     {QStringLiteral("right"), Qt::Key_Right},
        {QStringLiteral("select"), Qt::Key_Return}, {QStringLiteral("soft1"), Qt::Key_F1},
        {QStringLiteral("soft2"), Qt::Key_F2},      {QStringLiteral("back"), Qt::Key_F3},
    };
    static const QRegularExpression hex(QStringLiteral("^0x[0-9A-Fa-f]{1,8}$"));
    if (const auto known = names.constFind(name); known != names.cend())
        return *known;
    if (!hex.match(name).hasMatch())
        return 0;
    const uint code = name.mid(2).toUInt(nullptr, 16);
    return code <= uint(INT_MAX) ? int(code) : 0;
}

QString ZRemote::execute(const QString& line)
{
    return run(line, nullptr);
}

QString ZRemote::run(const QString& line, Lane* lane)
{
    static const QRegularExpression blank(QStringLiteral("\\s"));
    const QString command = line.trimmed();
    const qsizetype end = command.indexOf(blank);
    const QString name = command.left(end);
    const QString argument = end < 0 ? QString() : command.mid(end + 1).trimmed();

    if (name == QLatin1String("key"))
        return pressKey(argument);
    if (name == QLatin1String("wait"))
        return waitFor(argument, lane);
    if (name == QLatin1String("shot") && !argument.isEmpty())
        return shot(argument);
    if (command == QLatin1String("dump"))
        return QString::fromUtf8(dump());
    return unknownCommand();
}

QString ZRemote::pressKey(const QString& name)
{
    const int key = keyCode(name);
    if (key == 0)
        return unknownCommand();
    QWidget* target = keyTarget();
    if (!target)
        return QStringLiteral("error no screen is shown");
    // Posted, not sent: the key may open a modal wait that only a later key
    // ends, and that later key must still get its turn.
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier));
    return QStringLiteral("ok");
}

QString ZRemote::waitFor(const QString& ms, Lane* lane)
{
    bool ok = false;
    const int delay = ms.toInt(&ok);
    if (!ok || delay < 0)
        return unknownCommand();
    // Precise: a coarse timer may fire early, before the notice a test waits out.
    // A wait run through execute() directly has no reply to give.
    QTimer::singleShot(delay, Qt::PreciseTimer, this, [lane] {
        if (lane) {
            lane->reply = QStringLiteral("ok");
            lane->carriedOut = true;
        }
    });
    return QString();
}

QString ZRemote::shot(const QString& path)
{
    if (!ZScreen::instance()->grab().save(path, "PNG"))
        return QStringLiteral("error cannot write ") + path;
    return QStringLiteral("ok");
}

QByteArray ZRemote::dump() const
{
    ZMainWidget* top = ZScreen::instance()->topScreen();
    if (!top)
        return "{}";
    const auto icon = [this](const QPixmap& pixmap) {
        return pixmap.isNull() ? QByteArray("null") : jsonString(iconName(pixmap));
    };

    JsonMembers members = {
        {"window", jsonString(QString::fromLatin1(top->metaObject()->className()))},
        {"title", jsonString(top->mainWidgetTitle())},
        {"fullscreen", jsonBool(top->isFullScreenMode())},
    };
    if (const auto* infoArea = top->findChild<ZAppInfoArea*>()) {
        QByteArrayList entries;
        for (const ZAppInfoArea::Entry& entry : infoArea->entries(1)) {
            entries +=
                jsonObject({entry.isIcon ? qMakePair(QByteArray("icon"), icon(entry.icon))
                                         : qMakePair(QByteArray("text"), jsonString(entry.text)),
                            {"id", jsonString(entry.id)}});
        }
        members += {"info", jsonArray(entries)};
    }
    if (const auto* listBox = top->findChild<ZListBox*>()) {
        QByteArrayList items;
        for (int i = 0; i < listBox->count(); ++i) {
            const ZListBoxItem* item = listBox->item(i);
            items += jsonObject({{"icon", icon(item->pixmap(0))},
                                 {"text", jsonString(item->getSubItemText(1, 0, false))}});
        }
        members += {"list", jsonObject({{"current", QByteArray::number(listBox->currentItem())},
                                        {"items", jsonArray(items)}})};
    }
    if (const auto* softKey = top->findChild<ZSoftKey*>()) {
        members += {"softkeys", jsonArray({jsonString(softKey->text(ZSoftKey::LEFT)),
                                           jsonString(softKey->text(ZSoftKey::RIGHT))})};
    }
    if (const ZOptionsMenu* menu = leftMenu(top)) {
        QByteArrayList items;
        for (const ZOptionsMenu::Entry& entry : menu->entries()) {
            const QByteArray id = QByteArray::number(entry.id);
            items += entry.separator ? jsonObject({{"id", id}, {"separator", jsonBool(true)}})
                                     : jsonObject({{"id", id},
                                                   {"text", jsonString(entry.text)},
                                                   {"enabled", jsonBool(entry.enabled)}});
        }
        members += {"menu", jsonObject({{"open", jsonBool(menu->isOpen())},
                                        {"current", QByteArray::number(menu->currentId())},
                                        {"items", jsonArray(items)}})};
    }
    QByteArrayList labels;
    for (const QLabel* label : top->findChildren<QLabel*>()) {
        if (label->isVisibleTo(top))
            labels += jsonString(label->text());
    }
    if (!labels.isEmpty())
        members += {"labels", jsonArray(labels)};
    if (const ZApplication* application = busyApplication()) {
        const qint64 total = application->progressTotal();
        const qint64 received = qMax(application->progressReceived(), qint64(0));
        members +=
            {"progress", jsonObject({{"received", QByteArray::number(received)},
                                     {"total", total < 0 ? "null" : QByteArray::number(total)}})};
    }
    return jsonObject(members);
}

void ZRemote::feed(const QString& line)
{
    {
        const QString command = line.trimmed();
        QMutexLocker lock(&mutex);
        if (command.startsWith(QLatin1Char('!')))
            urgent.queue += command.mid(1);
        else
            plain.queue += line;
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
    const bool busy = busyApplication();
    QMutexLocker lock(&mutex);
    const auto ready = [](const Lane& lane) {
        return lane.running ? lane.carriedOut : !lane.queue.isEmpty();
    };
    return ready(urgent) || (!busy && ready(plain)) || (inputEnded && allAnswered());
}

void ZRemote::onAboutToBlock()
{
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
    if (!busyApplication())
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
    if (!answerRunning(lane))
        return;
    QMutexLocker lock(&mutex);
    if (lane.queue.isEmpty())
        return;
    const QString line = lane.queue.takeFirst();
    lock.unlock();

    lane.running = true;
    lane.carriedOut = false;
    const QString answer = run(line, &lane);
    if (!answer.isEmpty()) {
        lane.reply = answer;
        lane.carriedOut = true;
    }
}

bool ZRemote::answerRunning(Lane& lane)
{
    if (lane.running && lane.carriedOut) {
        lane.running = false;
        writeReply(lane.replyPrefix + lane.reply);
    }
    return !lane.running;
}

void ZRemote::answerBoth()
{
    answerRunning(urgent);
    answerRunning(plain);
}

void ZRemote::writeReply(const QString& answer)
{
    if (replyFd >= 0) {
        const QByteArray line = answer.toUtf8() + '\n';
        for (qsizetype done = 0; done < line.size();) {
            const ssize_t n = write(replyFd, line.constData() + done, size_t(line.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += n;
        }
    }
    emit replied(answer);
}

void ZRemote::readInput()
{
    QByteArray pending;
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
        pending.append(buffer, n);
        for (qsizetype end; (end = pending.indexOf('\n')) >= 0; pending.remove(0, end + 1))
            feed(QString::fromUtf8(pending.left(end)));
    }
    if (!pending.isEmpty())
        feed(QString::fromUtf8(pending));
    endInput();
}

QString ZRemote::iconName(const QPixmap& pixmap) const
{
    if (const auto known = iconNames.constFind(pixmap.cacheKey()); known != iconNames.cend())
        return *known;
    if (!iconFilesLoaded) {
        iconFilesLoaded = true;
        const QDir dir(progDir);
        for (const QString& folder : {QStringLiteral("res/img/"), QString()}) {
            const QStringList files =
                QDir(dir.filePath(folder))
                    .entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
            for (const QString& file : files)
                iconFiles += {folder + file, comparable(QImage(dir.filePath(folder + file)))};
        }
    }
    const QImage picture = comparable(pixmap.toImage());
    QString name = QStringLiteral("?");
    for (const auto& [file, image] : std::as_const(iconFiles)) {
        if (image == picture) {
            name = file;
            break;
        }
    }
    iconNames.insert(pixmap.cacheKey(), name);
    return name;
}
