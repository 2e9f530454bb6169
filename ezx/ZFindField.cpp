// SPDX-License-Identifier: GPL-2.0-or-later
#include "ZFindField.h"

#include "ZListBox.h"

#include <QCoreApplication>
#include <QKeyEvent>

ZFindField::ZFindField(ZListBox* list, QWidget* parent) : ZTypedLine(parent), listBox(list)
{
    setObjectName(QStringLiteral("findField"));
    // A new listing has nothing of what was typed for.
    connect(listBox, &ZListBox::cleared, this, [this] {
        if (isOpen())
            shut();
    });
}

void ZFindField::open(int keptRows)
{
    if (isOpen())
        return;
    kept = keptRows;
    highlightBefore = listBox->currentItem();
    start(QString());
}

void ZFindField::typedChanged()
{
    listBox->setFilter(text(), kept);
}

void ZFindField::otherKey(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        multiTap.commit();
        update();
        // Select may open another listing, which closes the field.
        QCoreApplication::sendEvent(listBox, event);
        return;
    default:
        // The soft keys and the rest are the screen's.
        event->ignore();
    }
}

void ZFindField::backOnEmpty()
{
    shut();
    listBox->setCurrentItem(highlightBefore);
}

void ZFindField::shut()
{
    // Not hasFocus(), which is false while the window is not active: the
    // field would stay its screen's focus widget, hidden, and take the keys.
    const bool hadFocus = window()->focusWidget() == this;
    stop();
    listBox->setFilter(QString());
    if (hadFocus)
        listBox->setFocus();
    emit closed();
}
