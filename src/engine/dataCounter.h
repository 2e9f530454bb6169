// SPDX-License-Identifier: GPL-2.0-or-later
// The bytes Bundor's downloads brought, for this run and in all runs: on a
// link billed by the kilobyte, the user's bill.
#pragma once

#include <QElapsedTimer>
#include <QString>

class DataCounter {
public:
    DataCounter() = default;
    /// The program's one counter.
    static DataCounter& instance();

    /// Reads the total kept in the state file at path (ProgramLayout::dataState:
    /// the total in decimal on one line); a file that is
    /// missing or broken counts as 0.
    void open(const QString& path);
    /// Counts bytes received; the state is written when a minute has passed
    /// since it last was.
    void add(qint64 bytes);
    /// Writes the state now (at exit).
    void save();

    qint64 run() const { return runBytes; }
    qint64 total() const { return totalBytes; }

private:
    QString statePath;
    qint64 runBytes = 0;
    qint64 totalBytes = 0;
    QElapsedTimer sinceSaved;
};
