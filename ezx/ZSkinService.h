// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

/// Skin class ids select a widget's look on the phone; the stand-in has one look per class.
class ZSkinService {
public:
    enum WidgetClsID {
        clsZAppInfoArea = 3,
        clsZScrollPanel = 4,
        clsZListBox = 40,
        clsZOptionsMenu = 54,
    };
};
