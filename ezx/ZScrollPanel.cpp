// SPDX-License-Identifier: GPL-2.0-or-later
#include "ZScrollPanel.h"

ZScrollPanel::ZScrollPanel(QWidget* parent, const char* name, unsigned int,
                           ZSkinService::WidgetClsID)
    : QScrollArea(parent)
{
    setObjectName(QString::fromLatin1(name));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The content (a list) takes the keys, not the container around it.
    setFocusPolicy(Qt::NoFocus);
}

// The content always starts at the viewport's top-left corner.
void ZScrollPanel::addChild(QWidget* child, int, int)
{
    setWidget(child);
}
