// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "ZSkinService.h"

#include <QScrollArea>

/// A scrolling container holding one child, which follows the panel's size.
class ZScrollPanel : public QScrollArea {
    Q_OBJECT
public:
    ZScrollPanel(QWidget* parent, const char* name, unsigned int flags,
                 ZSkinService::WidgetClsID clsId);

    /// Makes child the panel's content, placed at (x, y) of its viewport.
    virtual void addChild(QWidget* child, int x, int y);
};
