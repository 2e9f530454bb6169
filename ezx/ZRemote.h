// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPair>
#include <QStringList>

#include <thread>

class QPixmap;
class QWidget;

/// Remote control of the stand-in phone (toolkit option "-remote"): one
/// command a line on standard input, one reply line each on standard output.
/// Commands run only when the program is idle, that is when the event loop
/// (the main one or a nested one) is about to wait, and not busy (see
/// ZApplication::isBusy()); a reply is written the next time it is so after
/// the command was carried out. A command written with a leading "!" runs at
/// the next idle time even while the application is busy, ahead of the plain
/// commands that wait, and its reply is that of the plain command with a
/// leading "!". At the end of the input the application quits once every
/// reply is written.
///
///   key NAME    press and release a phone key         -> ok
///   wait MS     let the program run for MS ms         -> ok
///   dump        the screen state as one JSON line
///   shot PATH   the display as a PNG file             -> ok | error REASON
///
/// Anything else is answered "error unknown command".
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

    /// progDir: where icon files are looked up to name pixmaps in dumps.
    explicit ZRemote(const QString& progDir, QObject* parent = nullptr,
                     Channel channel = StandardStreams);
    ~ZRemote() override;

    /// The Qt key code for a key name of the protocol, 0 when unknown.
    static int keyCode(const QString& name);
    /// Carries out one command line at once, idle or not; the reply, or an
    /// empty string while the command still runs (a wait).
    QString execute(const QString& line);
    /// The screen state of the top screen as one line of JSON.
    QByteArray dump() const;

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
    struct Lane {
        QStringList queue;       // guarded by mutex
        bool running = false;    // a command was taken and its reply is not written yet
        bool carriedOut = false; // the running command is done; reply holds its answer
        QString reply;
        QString replyPrefix;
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
    void readInput();
    QString run(const QString& line, Lane* lane);
    // Writes the running command's reply if it was carried out; true when none runs any more.
    bool answerRunning(Lane& lane);
    void answerBoth();
    void writeReply(const QString& reply);
    QString pressKey(const QString& name);
    QString waitFor(const QString& ms, Lane* lane);
    QString shot(const QString& path);
    QString iconName(const QPixmap& pixmap) const;

    QString progDir;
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
    mutable QHash<qint64, QString> iconNames;
    mutable QList<QPair<QString, QImage>> iconFiles;
    mutable bool iconFilesLoaded = false;
};
