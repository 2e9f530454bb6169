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
    /// A line for standard error: what the command could not do.
    void failed(const QString& line) { errors.append(line); }

    /// The lines for standard output, in the order they came.
    const QStringList& lines() const { return output; }
    const QStringList& errorLines() const { return errors; }
    /// True when nothing was found and nothing failed.
    bool isClean() const { return problems == 0 && errors.isEmpty(); }

    /// Writes the lines to out and err; the exit status, 0 when clean, else 1.
    int print(QTextStream& out, QTextStream& err) const;

private:
    QStringList output;
    QStringList errors;
    int problems = 0;
};
