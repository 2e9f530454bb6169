// SPDX-License-Identifier: GPL-2.0-or-later
#include "tmpfsMount.h"

#include <QDir>
#include <QFile>
#include <QProcess>

// Mounts a tmpfs through the system's mount program: run() returns an empty string on success,
// else a message with the program's merged output. The constructor keeps that string, and the
// destructor unmounts only when it is empty. fill() and empty() share one filler file.
static QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished() || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return QStringLiteral("cannot mount a tmpfs: ") +
               QString::fromLocal8Bit(process.readAll()).trimmed();
    return QString();
}

TmpfsMount::TmpfsMount(const QString& folder, qint64 bytes) : dir(folder)
{
    QDir().mkpath(dir);
    why = run(QStringLiteral("mount"),
              {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
               QStringLiteral("size=%1").arg(bytes), QStringLiteral("tmpfs"), dir});
}

TmpfsMount::~TmpfsMount()
{
    if (why.isEmpty())
        run(QStringLiteral("umount"), {dir});
}

QString TmpfsMount::filler() const
{
    return dir + QStringLiteral("/filler");
}

void TmpfsMount::fill() const
{
    QFile file(filler());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return;
    const QByteArray page(4096, '\0');
    // A full disk ends the loop with a short or failed write; unbuffered, each write meets the
    // disk at once.
    while (file.write(page) == page.size()) {
    }
}

void TmpfsMount::empty() const
{
    QFile::remove(filler());
}
