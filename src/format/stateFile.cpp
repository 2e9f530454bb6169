// SPDX-License-Identifier: GPL-2.0-or-later
#include "format/stateFile.h"

#include "format/wholeFile.h"

#include <QFile>
#include <QList>

void StateFile::read(const QString& path, qint64 maxBytes, const LineTaker& take)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return;
    QByteArray data = WholeFile::readUpTo(in, maxBytes + 1);
    // A file past its limit is cut at a line: what follows the last whole
    // line within it is dropped like a line cut short.
    if (data.size() > maxBytes)
        data.truncate(maxBytes);
    QList<QByteArray> lines = data.split('\n');
    const bool cut = !lines.takeLast().isEmpty();
    int skipped = 0;
    int first = 0;
    for (int i = 0; i < lines.size(); ++i) {
        if (take(lines.at(i)))
            continue;
        if (skipped++ == 0)
            first = i + 1;
    }
    if (cut && skipped++ == 0)
        first = int(lines.size()) + 1;
    if (skipped > 0)
        qWarning("%s: %d line(s) skipped that cannot be read, the first line %d",
                 qUtf8Printable(path), skipped, first);
}

bool StateFile::write(const QString& path, const QByteArray& data)
{
    QString error;
    if (WholeFile::write(path, data, error))
        return true;
    qWarning("%s: not written, the file before is kept: %s", qUtf8Printable(path),
             qUtf8Printable(error));
    return false;
}
