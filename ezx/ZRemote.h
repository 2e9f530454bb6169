// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QStringList>

#include <thread>

class QWidget;

/// Remote control of the stand-in phone (toolkit option "-remote"): one
/// command a line on standard input, one reply line each on standard output.
/// Commands run only when the program is idle, that is when the event loop
/// (the main one or a nested one) is about to wait; a reply is written the
/// next time it is idle after the command was carried out.
///
///   key NAME    press and release a phone key         -> ok
///   wait MS     let the program run for MS ms         -> ok
///   dump        the screen state as one JSON line
///   shot PATH   the display as a PNG file             -> ok | error REASON
class ZRemote : public QObject {
    Q_OBJECT
public:
    /// progDir: where icon files are looked up to name pixmaps in dumps.
    explicit ZRemote(const QString& progDir, QObject* parent = nullptr);
    ~ZRemote() override;

    /// The Qt key code for a key name of the protocol, 0 when unknown.
    static int keyCode(const QString& name);
    /// Carries out one command line; the reply, or an empty string while the
    /// command still runs (a wait).
    QString execute(const QString& line);
    /// The screen state of the top screen as one line of JSON.
    QByteArray dump() const;

private:
    bool event(QEvent* event) override;
    void onAboutToBlock();
    void tick();
    void readInput();
    void finishCommand(const QString& reply);
    QString iconName(const QPixmap& pixmap) const;

    QString progDir;
    std::thread reader;
    QMutex mutex;
    QStringList queue;       // guarded by mutex
    bool inputEnded = false; // guarded by mutex
    bool tickPosted = false;
    bool running = false;    // a command was taken and its reply is not written yet
    QString reply;           // set once the running command is carried out
    mutable QHash<qint64, QString> iconNames;
    mutable QList<QPair<QString, QImage>> iconFiles;
};
