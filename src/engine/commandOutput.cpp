// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/commandOutput.h"

#include "engine/scratchFile.h"

#include <QByteArray>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

// Keeps a command's output in a scratch file and turns the file's end into a few lines fit to
// show. open() comes first, since without a descriptor lastLines() returns an empty list. Reading
// uses pread(), which leaves alone the file offset that a writer may share.
CommandOutput::~CommandOutput()
{
    close();
}

bool CommandOutput::open()
{
    close();
    file = openScratchFile("bundor-output");
    return file >= 0;
}

void CommandOutput::close()
{
    if (file >= 0)
        ::close(file);
    file = -1;
}

static QString shownLine(const QByteArray& bytes)
{
    QString line = QString::fromUtf8(bytes).left(CommandOutput::maxLineLength);
    for (QChar& c : line)
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char('?');
    return line;
}

QStringList CommandOutput::lastLines() const
{
    struct stat status {};
    if (file < 0 || fstat(file, &status) != 0)
        return {};
    // A file of 5000 bytes is read from byte 2952 on, one of 2048 or fewer from 0.
    const qint64 from = qMax<qint64>(0, qint64(status.st_size) - tailBytes);
    QByteArray tail(qsizetype(qint64(status.st_size) - from), Qt::Uninitialized);
    const ssize_t got = pread(file, tail.data(), size_t(tail.size()), off_t(from));
    if (got <= 0)
        return {};
    tail.truncate(got);
    QList<QByteArray> pieces = tail.split('\n');
    // The tail may start within a line.
    if (from > 0)
        pieces.removeFirst();
    // Walking back from the newest piece while prepending keeps the written order; blank pieces do
    // not count towards maxLines.
    QStringList lines;
    for (auto piece = pieces.crbegin(); piece != pieces.crend() && lines.size() < maxLines;
         ++piece) {
        // A progress bar redraws its line after a carriage return: its last draw stays.
        const QList<QByteArray> draws = piece->split('\r');
        const auto last = std::find_if(draws.crbegin(), draws.crend(), [](const QByteArray& draw) {
            return !draw.trimmed().isEmpty();
        });
        if (last != draws.crend())
            lines.prepend(shownLine(*last));
    }
    return lines;
}
