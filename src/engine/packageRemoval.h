// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "engine/installedPackages.h"

#include <QObject>

#include <memory>

class RunningCommand;
struct Settings;

/// The removal of an installed package: RemoveLine run on the file its
/// installer was handed, one removal at a time, and its record dropped
/// from the installed packages once the command exits with status 0. A
/// command that fails, or cannot start, keeps the record and is logged as
/// a failed installer is.
class PackageRemoval : public QObject {
    Q_OBJECT
public:
    PackageRemoval(const Settings& settings, InstalledPackages& installed,
                   QObject* parent = nullptr);
    ~PackageRemoval() override;

    /// Whether Remove is offered at all: RemoveLine is set.
    bool isOffered() const;
    /// Whether record may be removed now: RemoveLine is set, the record
    /// knows its file (an earlier Bundor's record does not), and no removal runs.
    bool mayRemove(const InstalledPackage& record) const;
    /// Starts removing record; false when it may not be (mayRemove) or
    /// nothing could start, and ended() then never comes.
    bool start(const InstalledPackage& record);
    /// Waits for a removal that runs, as quitting does, and takes its
    /// outcome (its record dropped when it succeeded), telling no one.
    void halt();

signals:
    /// The removal of record ended: removed (the command exited with status
    /// 0, and the record was dropped unless the file could not be written),
    /// or not, its record kept.
    void ended(bool removed, const InstalledPackage& record);

private:
    void finish(bool succeeded);

    const Settings& settings;
    InstalledPackages& installedPackages;
    std::unique_ptr<RunningCommand> command;
    InstalledPackage removing;
    bool halted = false;
};
