// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QString>
#include <QStringList>

class QTextStream;

/// bundor-repo's commands for signed trees: keygen, sign and verify.
class SignCommands {
public:
    /// True for the names of these commands.
    static bool handles(const QString& command);
    /// Runs command with its arguments; the exit status: 0 done, 1 the tree
    /// or key has problems (reported to out or err), 2 bad usage.
    static int run(const QString& command, QStringList args, QTextStream& out, QTextStream& err);
    /// The usage lines of these commands.
    static const char* usage();

private:
    static int keygen(QStringList args, QTextStream& out, QTextStream& err);
    static int sign(QStringList args, QTextStream& out, QTextStream& err);
    static int verify(QStringList args, QTextStream& out, QTextStream& err);
};
