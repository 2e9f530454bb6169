// SPDX-License-Identifier: GPL-2.0-or-later
#include "ZKbMainWidget.h"

#include "ZSoftKey.h"

#include <QKeyEvent>

// Sorts a keypad screen's key presses before the base class handles them. Soft keys are offered to
// the bar that setSoftKey placed or getSoftKey made, Backspace becomes the back key, and the rest
// passes on unchanged.
ZKbMainWidget::ZKbMainWidget(ZHeader::HEADER_TYPE type, QWidget* parent, const char* name,
                             unsigned int flags)
    : ZMainWidget(type, parent, name, flags)
{
}

void ZKbMainWidget::setSoftKey(ZSoftKey* softKey)
{
    softKeyBar = softKey;
    setBottomWidget(softKey);
}

ZSoftKey* ZKbMainWidget::getSoftKey(bool create)
{
    if (!softKeyBar && create)
        setSoftKey(new ZSoftKey(QString(), this, this));
    return softKeyBar;
}

bool ZKbMainWidget::event(QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return ZMainWidget::event(event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_F1 || key->key() == Qt::Key_F2) {
        const auto which = key->key() == Qt::Key_F1 ? ZSoftKey::LEFT : ZSoftKey::RIGHT;
        // With no bar, or when press returns false, the key falls through to the base class below.
        if (softKeyBar && softKeyBar->press(which)) {
            event->accept();
            return true;
        }
    } else if (key->key() == Qt::Key_Backspace) {
        // The desktop's Backspace is the phone's back key.
        QKeyEvent back(QEvent::KeyPress, Qt::Key_F3, key->modifiers(), QString(),
                       key->isAutoRepeat(), key->count());
        keyPressEvent(&back);
        // The handler judged the local copy, so its verdict is carried over; otherwise an ignored
        // back would not go on to the parent widget.
        event->setAccepted(back.isAccepted());
        return true;
    }
    return ZMainWidget::event(event);
}
