// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/packageRemoval.h"

#include "engine/runningCommand.h"
#include "engine/settings.h"
#include "format/serverLayout.h"

PackageRemoval::PackageRemoval(const Settings& with, InstalledPackages& installed, QObject* parent)
    : QObject(parent), settings(with), installedPackages(installed)
{
}

PackageRemoval::~PackageRemoval() = default;

bool PackageRemoval::isOffered() const
{
    return !settings.removeLine.isEmpty();
}

bool PackageRemoval::mayRemove(const InstalledPackage& record) const
{
    return isOffered() && !record.file.isEmpty() && !command;
}

bool PackageRemoval::start(const InstalledPackage& record)
{
    if (!mayRemove(record))
        return false;
    command = std::make_unique<RunningCommand>();
    // Half a removal is worse than none, as half an install is.
    command->setRunsToItsEnd(true);
    connect(command.get(), &RunningCommand::ended, this, &PackageRemoval::finish);
    if (!command->start(settings.removeLine, {record.file})) {
        qWarning("%s: the remove command could not be started", qUtf8Printable(record.file));
        command.reset();
        return false;
    }
    removing = record;
    return true;
}

void PackageRemoval::halt()
{
    halted = true;
    if (command)
        command->waitForEnd();
}

void PackageRemoval::finish(bool succeeded)
{
    if (!succeeded)
        qWarning("%s: the remove command ended with %s", qUtf8Printable(removing.file),
                 qUtf8Printable(command->report()));
    // From the command's own signal: it goes once that is over.
    command.release()->deleteLater();
    // A file that cannot be written keeps the record, said on stderr: the package is gone all the
    // same.
    if (succeeded)
        installedPackages.drop(removing.server,
                               ServerLayout::packageDir(removing.folder, removing.name));
    const InstalledPackage record = removing;
    if (!halted)
        emit ended(succeeded, record);
}
