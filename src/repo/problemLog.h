// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QString>
#include <QStringList>

/// The problems a check found, one line each: "file:line: message", or
/// "file: message" for a problem of the whole file.
class ProblemLog {
public:
    void add(const QString& file, int line, const QString& message);
    void add(const QString& file, const QString& message) { add(file, 0, message); }

    const QStringList& lines() const { return problems; }
    bool isEmpty() const { return problems.isEmpty(); }

private:
    QStringList problems;
};
