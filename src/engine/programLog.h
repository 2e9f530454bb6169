// SPDX-License-Identifier: GPL-2.0-or-later
// Bundor.log: what went wrong, kept where a user can find it after the fact.
#pragma once

#include <QString>

/// The log of Bundor's warnings in the program directory (ProgramLayout::logFile):
/// each entry a line "TIME message" (TIME in UtcTime's spelling, by the
/// phone's clock), a message's further lines after two blanks. It keeps to
/// maxBytes: an entry that takes it beyond drops the oldest lines, down to
/// keptBytes. Bundor only writes it; nothing of it is ever read back.
class ProgramLog {
public:
    /// The program's one log.
    static ProgramLog& instance();

    /// Where entries go from now on; none (the default) writes nothing.
    void open(const QString& path);
    /// Appends an entry; a log that cannot be written loses it.
    void write(const QString& message);

    /// Makes every warning of Bundor's own (qWarning and above, in the
    /// default category) an entry of the log as well as a line on standard
    /// error, as before.
    static void keepWarnings();

    static constexpr qint64 maxBytes = 64 * 1024;
    static constexpr qint64 keptBytes = 48 * 1024;

private:
    void cut();

    QString path;
};
