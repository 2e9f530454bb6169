// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QString>
#include <QStringList>

class QTextStream;

/// What a bundor-repo command reports, one line each: what it did and the
/// problems it found for standard output, what it could not do for
/// standard error. Every command returns one; its exit status follows.
class RepoReport {
public:
    /// A line for standard output: what the command did.
    void done(const QString& line) { output.append(line); }
    /// A problem found, for standard output: "file:line: message", or
    /// "file: message" for a problem of the whole file.
    void add(const QString& file, int line, const QString& message);
    void add(const QString& file, const QString& message) { add(file, 0, message); }
    /// A doubt found, for standard output as "file:line: warning: message"
    /// (line 0 as for add()): it does not fail the command.
    void addWarning(const QString& file, int line, const QString& message);
    /// A line for standard error: what the command could not do.
    void failed(const QString& line);
    /// A line for standard error that does not fail the command: what it left out.
    void warn(const QString& line) { errors.append(line); }
    /// The command was not asked in a way it can run: the exit status is 2,
    /// line (if any) goes to standard error and the usage after it.
    void refused(const QString& line = QString());
    /// The lines of other after these; the worse of the two statuses.
    void append(const RepoReport& other);
    /// Lets the problems and failures so far pass: their lines stay, the
    /// status follows only what comes after (sign --force).
    void overlook() { status = 0; }

    /// The lines for standard output, in the order they came.
    const QStringList& lines() const { return output; }
    const QStringList& errorLines() const { return errors; }
    /// True when nothing was found and nothing failed.
    bool isClean() const { return status == 0; }

    /// "1 package", "2 packages": a count and its noun, for the lines.
    static QString counted(qsizetype n, const char* noun);

    /// Writes the lines to err and out; the exit status: 0 when clean, 2
    /// when refused, else 1.
    int print(QTextStream& out, QTextStream& err) const;

private:
    QStringList output;
    QStringList errors;
    int status = 0;
};
