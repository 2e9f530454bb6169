// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "ZLinkInfo.h"

#include <QHash>
#include <QObject>
#include <QStringList>

class QProcess;

/// The phone's packet-data links. The stand-in reads its settings from the
/// environment when init() is called:
///   EZX_LINK_UP_COMMAND    brings a link up; exit status 0 means connected
///   EZX_LINK_DOWN_COMMAND  takes a link down
///   EZX_LINK_DELAY_MS      without an up command, a link comes up after this
///                          many milliseconds (default 1500)
/// A command is a program and fixed arguments, split at blanks, with double
/// quotes around a word that holds blanks. It never runs through a shell; the
/// profile name is appended as its own last argument, and the link id is in
/// its environment as EZX_LINK_ID.
class ZDataSessionManager : public QObject {
    Q_OBJECT
public:
    /// Why an opening failed: the first code of openFailed().
    enum FailReason : unsigned short { CommandNotStarted = 1, CommandFailed = 2 };

    /// name becomes the object name.
    explicit ZDataSessionManager(QObject* parent = nullptr, const char* name = nullptr);

    /// Reads the settings; before this, openLink() refuses every request.
    /// The stand-in has one mode only and ignores the flag. Always true.
    bool init(bool mode);
    /// Starts opening a link on profile. Returns its id (0 or more); the outcome
    /// arrives later from the event loop as connected() or openFailed(), never
    /// inside this call. Returns -1 at once, with no signal to follow, for an
    /// empty profile name or before init().
    int openLink(const QString& profile);
    /// Closes link id without waiting: runs the down command, if any, and
    /// returns. An opening still under way is cancelled and reports nothing;
    /// its up command is killed with what it started (its process group).
    /// False for an id that is not open.
    bool closeLink(int id);

signals:
    /// Link id is up.
    void connected(int id, ZLinkInfo& info);
    /// Link id could not be opened: reason (FailReason) and the up command's
    /// exit status (0 when it did not run to an exit).
    void openFailed(int id, unsigned short reason, unsigned short status);

private:
    struct Link {
        QString profile;
        bool up = false;
        QProcess* process = nullptr; // the up command while it runs
    };

    Link* opening(int id);
    void startUpCommand(int id);
    void bringUp(int id);
    void fail(int id, unsigned short reason, unsigned short status);
    void release(QProcess* process);

    bool ready = false;
    QStringList upCommand;
    QStringList downCommand;
    int delayMs = 0;
    int nextId = 0;
    QHash<int, Link> links;
};

/// Asks the phone which data-connection profile to use and puts its name into
/// name. The stand-in takes EZX_DATA_PROFILE, "Internet" when it is unset; set
/// but empty gives an empty name. True when the name is not empty.
bool getProfileNamebySelect(QString& name);
