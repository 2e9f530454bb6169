// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QStringList>

/// Where a command's standard output and error go: a scratch file
/// (openScratchFile), so that nothing is read while the command runs and a
/// program it leaves running can go on writing after Bundor has gone. Its
/// last lines are read once, when they are wanted.
class CommandOutput {
public:
    CommandOutput() = default;
    ~CommandOutput();
    CommandOutput(const CommandOutput&) = delete;
    CommandOutput& operator=(const CommandOutput&) = delete;

    /// A fresh, empty file; false (and no file) when none can be had.
    bool open();
    /// The file's descriptor, -1 when none is open.
    int descriptor() const { return file; }
    /// The last lines written (at most maxLines, taken from the last
    /// tailBytes), each cut to maxLineLength characters, control characters
    /// shown as "?", blank lines and the carriage returns of a progress bar
    /// left out.
    QStringList lastLines() const;
    void close();

    static constexpr int maxLines = 8;
    static constexpr qint64 tailBytes = 2048;
    static constexpr int maxLineLength = 160;

private:
    int file = -1;
};
