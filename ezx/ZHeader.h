// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

/// Title-bar styles of a main window; the desktop stand-in draws them all alike.
class ZHeader {
public:
    enum HEADER_TYPE { NONE = 0, TINY = 1, SMALL = 2, MAINDISPLAY_HEADER = 3 };
};
