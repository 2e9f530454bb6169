// SPDX-License-Identifier: GPL-2.0-or-later
#include "repo/passphrase.h"

#include <QTextStream>

#include <cstdio>
#include <termios.h>
#include <unistd.h>

// Reads one line from standard input byte by byte, with a prompt and the echo switched off around
// the reading when isTyped() finds a terminal there.
std::optional<QByteArray> Passphrase::read(const QString& prompt)
{
    // The prompt is a question, not part of the command's report: it goes at once.
    QTextStream err(stderr);
    const bool terminal = isTyped();
    termios saved{};
    if (terminal) {
        err << prompt << ": " << Qt::flush;
        tcgetattr(STDIN_FILENO, &saved);
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        // TCSAFLUSH also discards keys typed before the prompt, which would otherwise become part
        // of the passphrase.
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    QByteArray line;
    int c = 0;
    while ((c = std::getchar()) != EOF && c != '\n')
        line += char(c);
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        err << '\n' << Qt::flush;
    }
    // An empty line gives an empty passphrase, not none; a last line without a line feed still
    // counts.
    if (c == EOF && line.isEmpty())
        return std::nullopt;
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

bool Passphrase::isTyped()
{
    return isatty(STDIN_FILENO);
}
