// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QString>

/// A tmpfs mounted over a folder for as long as the value lives, and filled
/// to its last page on demand, for the tests of a full disk. Mounting needs
/// root: REQUIRE_TMPFS skips the test where it is refused, but fails it
/// under CI (CI=true), which runs as root.
class TmpfsMount {
public:
    /// Mounts a tmpfs of bytes over the folder dir (made when missing).
    TmpfsMount(const QString& dir, qint64 bytes);
    ~TmpfsMount();
    TmpfsMount(const TmpfsMount&) = delete;
    TmpfsMount& operator=(const TmpfsMount&) = delete;

    /// Empty when mounted; else why not.
    const QString& refusal() const { return why; }
    /// Fills the tmpfs to its last page with a file of its own.
    void fill() const;
    /// Gives the space fill() took back.
    void empty() const;

private:
    QString filler() const;

    QString dir;
    QString why;
};

#define REQUIRE_TMPFS(mount)                                                                       \
    do {                                                                                           \
        if (!(mount).refusal().isEmpty()) {                                                        \
            if (qgetenv("CI") == "true")                                                           \
                QFAIL(qPrintable((mount).refusal()));                                              \
            QSKIP(qPrintable((mount).refusal()));                                                  \
        }                                                                                          \
    } while (false)
