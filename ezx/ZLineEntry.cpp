// SPDX-License-Identifier: GPL-2.0-or-later
#include "ZLineEntry.h"

#include <QKeyEvent>

ZLineEntry::ZLineEntry(QWidget* parent) : ZTypedLine(parent)
{
    setObjectName(QStringLiteral("lineEntry"));
}

void ZLineEntry::open(const QString& text, bool url)
{
    if (!isOpen())
        focusBefore = window()->focusWidget();
    multiTap.setUrlKey(url);
    start(text);
}

void ZLineEntry::shut()
{
    // As the find field does: the window need not be active for the keys to come back.
    const bool hadFocus = window()->focusWidget() == this;
    stop();
    if (hadFocus && focusBefore)
        focusBefore->setFocus();
}

void ZLineEntry::backOnEmpty()
{
    emit left();
}

void ZLineEntry::otherKey(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        multiTap.commit();
        update();
        emit taken();
        return;
    }
    // The soft keys and the rest are the screen's.
    event->ignore();
}
