// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/programDir.h"

#include "format/programLayout.h"

#include <QString>
#include <QStringDecoder>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

QByteArray programDirectory(const char* start)
{
    const QByteArray path(start);
    if (!path.contains('/')) {
        // The path the kernel ran, symbolic links resolved, as
        // QCoreApplication::applicationDirPath() has it, but still as bytes.
        QByteArray executable(4096, Qt::Uninitialized);
        const ssize_t length = readlink("/proc/self/exe", executable.data(), executable.size());
        if (length <= 0 || length >= executable.size())
            return QByteArray();
        executable.truncate(length);
        return executable.left(executable.lastIndexOf('/') + 1);
    }
    return path.left(path.lastIndexOf('/') + 1);
}

static bool isUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(bytes);
    return !decoder.hasError();
}

bool claimProgramDirectory(const QByteArray& directory)
{
    if (directory.isEmpty()) {
        std::fprintf(stderr, "Bundor: cannot tell the directory of the running program\n");
        return false;
    }
    if (!isUtf8(directory)) {
        std::fprintf(stderr, "Bundor: the program directory's name is not valid UTF-8: %s\n",
                     QString::fromUtf8(directory).toUtf8().constData());
        return false;
    }
    // Never closed: the lock lasts as long as the process. Not inherited by
    // the commands Bundor runs, which could outlive it. Non-blocking, so that
    // a FIFO in its place cannot hold the start.
    const QByteArray lockFile = ProgramLayout::lockFile(QString::fromUtf8(directory)).toUtf8();
    const int fd =
        open(lockFile.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    const int openError = errno;
    if (fd < 0 && (openError == EROFS || openError == EACCES) &&
        access(directory.constData(), W_OK) != 0) {
        std::fprintf(stderr, "Bundor: cannot lock %s: %s\n", lockFile.constData(),
                     std::strerror(openError));
        return true;
    }
    // Anything else could let a second Bundor in: a link or a file of another
    // kind would be locked apart from the directory's own lock file.
    struct stat status {};
    const char* refusal = fd < 0 && openError == ELOOP ? "it is a symbolic link"
                          : fd < 0                     ? std::strerror(openError)
                          : fstat(fd, &status) != 0    ? std::strerror(errno)
                          : !S_ISREG(status.st_mode)   ? "it is not a regular file"
                                                       : nullptr;
    if (refusal) {
        std::fprintf(stderr, "Bundor: cannot lock %s: %s\n", lockFile.constData(), refusal);
        if (fd >= 0)
            close(fd);
        return false;
    }
    while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        if (errno == EWOULDBLOCK)
            std::fprintf(stderr, "Bundor is already running from %s\n", directory.constData());
        else
            std::fprintf(stderr, "Bundor: cannot lock %s: %s\n", lockFile.constData(),
                         std::strerror(errno));
        close(fd);
        return false;
    }
    return true;
}
