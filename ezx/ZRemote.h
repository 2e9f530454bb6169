// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "ZScreenDump.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>

#include <thread>

class QWidget;

/// Remote control of the stand-in phone (toolkit option "-remote"): one
/// command a line on standard input, one reply line each on standard output.
/// Commands run only when the program is idle, that is when the event loop
/// (the main one or a nested one) is about to wait, and not busy (as
/// ZApplication::busyChanged tells); a reply is written the next time it is so after
/// the command was carried out. A command written with a leading "!" runs at
/// the next idle time even while the application is busy, ahead of the plain
/// commands that wait, and its reply is that of the plain command with a
/// leading "!". At the end of the input the application quits once every
/// reply is written; when the reader of the replies goes away, at once.
///
///   key NAME    press and release a phone key         -> ok
///   text STRING type STRING (UTF-8; everything after the blank that follows
///               "text"), one key press a character    -> ok
///   wait MS     let the program run for MS ms         -> ok
///   dump        the screen state as one JSON line (ZScreenDump)
///   shot PATH   the display as a PNG file             -> ok | error REASON
///
/// A line longer than MaxLineBytes is answered "error line too long" as soon
/// as it gets that long (in the urgent lane, with its "!", when it starts
/// with "!"), and the rest of it is dropped. Anything else is
/// answered "error unknown command".
class ZRemote : public QObject {
    Q_OBJECT
public:
    /// Where command lines come from and where replies go.
    enum Channel {
        /// Lines from standard input, replies to standard output. Programs
        /// that the application starts get neither: their standard input is
        /// /dev/null and their standard output goes to standard error.
        StandardStreams,
        /// Lines only through feed() and endInput(), replies only through replied().
        Direct,
    };

    /// The longest command line read, in bytes without its line end.
    static constexpr qsizetype MaxLineBytes = 64 * 1024;

    /// progDir: where icon files are looked up to name pixmaps in dumps.
    explicit ZRemote(const QString& progDir, QObject* parent = nullptr,
                     Channel channel = StandardStreams);
    ~ZRemote() override;

    /// The Qt key code for a key name of the protocol, 0 when unknown.
    static int keyCode(const QString& name);
    /// Carries out one command line at once, idle or not; the reply, or an
    /// empty string while the command still runs (a wait).
    QString execute(const QString& line);

    /// Queues one command line; the input reader's entry point. Any thread.
    void feed(const QString& line);
    /// No more lines will come. Any thread.
    void endInput();

signals:
    /// A reply line was written (given without its line end).
    void replied(const QString& reply);

private:
    // Commands taken in turn, one at a time: the plain ones, or the urgent
    // ones (written with "!"), which do not wait for the application's work.
    struct Command {
        QString line;
        bool tooLong = false;
    };
    struct Lane {
        QList<Command> queue;    // guarded by mutex
        bool running = false;    // a command was taken and its reply is not written yet
        bool carriedOut = false; // the running command is done; reply holds its answer
        QByteArray reply;
        QByteArray replyPrefix;
    };

    bool event(QEvent* event) override;
    void wake();
    bool hasWork();
    void onAboutToBlock();
    void tick();
    // Answers the lane's command once carried out, then starts its next one.
    void advance(Lane& lane);
    // Every command taken is answered and none waits; call with mutex held.
    bool allAnswered() const;
    void enqueue(Lane& lane, const Command& command);
    void readInput();
    QByteArray run(const QString& line, Lane* lane);
    // Writes the running command's reply if it was carried out; true when none runs any more.
    bool answerRunning(Lane& lane);
    void answerBoth();
    void writeReply(const QByteArray& prefix, const QByteArray& reply);
    QByteArray pressKey(const QString& name);
    QByteArray typeText(const QString& text);
    QByteArray waitFor(const QString& ms, Lane* lane);
    QByteArray shot(const QString& path);

    ZScreenDump screenDump;
    // The application's work as it tells it: the dump's "progress" while busy.
    bool busy = false;
    ZScreenDump::Progress progress;
    // Private copies of standard input and output (-1 with Channel Direct).
    int inputFd = -1;
    int replyFd = -1;
    int stopFds[2] = {-1, -1}; // written by the destructor to end the reader
    std::thread reader;
    QMutex mutex;
    Lane plain;
    Lane urgent;
    bool inputEnded = false; // guarded by mutex
    bool tickPosted = false;
    bool quitting = false;
};
