// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QString>

class QTimer;
class ZAppInfoArea;

/// Each kind of notice, named once with its icon and how long it stays.
enum class Notice {
    Working, ///< a step runs: open_with, until the next notice
    Passing, ///< a step passed, another follows: warning, until the next
    Brief,   ///< a step given up or left to the queue: warning, 1 s
    Done,    ///< a step done: warning, 1.5 s
    Outcome, ///< a package's end: warning, 2 s
    Failed,  ///< a step failed: error, 2 s
    Lasting, ///< nothing to go on with: error, until the next notice
};

/// The icon of kind.
QString noticeIcon(Notice kind);
/// How long kind stays, in ms (0: until the next notice).
int noticeMs(Notice kind);

// The one way a notice is shown, on the main window's title bar and over
// the screenshot viewer alike: icon (none when empty) and text in area 1 of
// area, then timer, single shot, started for ms (0: the notice stays until
// the next one), whose end puts back what the screen showed.
void showNotice(ZAppInfoArea& area, QTimer& timer, const QString& text, const QString& icon,
                int ms);
/// showNotice with kind's icon and time.
void showNotice(ZAppInfoArea& area, QTimer& timer, const QString& text, Notice kind);
