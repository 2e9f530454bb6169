// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/dataCounter.h"

#include "format/stateFile.h"

#include <QFile>

// A download's bytes are counted at once; the state needs no more than a write a minute.
static constexpr qint64 saveEveryMs = 60 * 1000;

DataCounter& DataCounter::instance()
{
    static DataCounter counter;
    return counter;
}

void DataCounter::open(const QString& path)
{
    statePath = path;
    QFile file(path);
    bool number = false;
    const qint64 kept =
        file.open(QIODevice::ReadOnly) ? file.read(32).trimmed().toLongLong(&number) : 0;
    totalBytes = number && kept >= 0 ? kept : 0;
    runBytes = 0;
    sinceSaved.start();
}

void DataCounter::add(qint64 bytes)
{
    runBytes += bytes;
    totalBytes += bytes;
    if (!sinceSaved.isValid() || sinceSaved.elapsed() >= saveEveryMs)
        save();
}

void DataCounter::save()
{
    sinceSaved.start();
    if (statePath.isEmpty())
        return;
    // A state that cannot be written loses only the total of this run.
    StateFile::write(statePath, QByteArray::number(totalBytes) + '\n');
}
