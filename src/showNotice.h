// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QString>

class QTimer;
class ZAppInfoArea;

// The one way a notice is shown, on the main window's title bar and over
// the screenshot viewer alike: icon (none when empty) and text in area 1 of
// area, then timer, single shot, started for ms (0: the notice stays until
// the next one), whose end puts back what the screen showed.
void showNotice(ZAppInfoArea& area, QTimer& timer, const QString& text, const QString& icon,
                int ms);
