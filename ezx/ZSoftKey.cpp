// SPDX-License-Identifier: GPL-2.0-or-later
#include "ZSoftKey.h"

#include "ZMainWidget.h"
#include "ZOptionsMenu.h"

#include <QApplication>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

// Stores a label, a menu and a slot for each of two keys, and turns a left-button release on
// either half of the bar into that key's action. The setters only record state; paintEvent() reads
// the labels and press() reads the menu and slot when a key is used.
ZSoftKey::ZSoftKey(const QString&, QWidget* parent, QWidget*) : QWidget(parent)
{
    setFixedHeight(28);
    // The bar looks the same on every screen, whatever font the screen uses.
    QFont labels(QApplication::font().family(), -1, QFont::Bold);
    labels.setPixelSize(15);
    setFont(labels);
}

void ZSoftKey::setText(KEY_IDX key, const QString& text, TEXT_PRIORITY)
{
    if (keys[key].text == text)
        return;
    keys[key].text = text;
    update();
}

void ZSoftKey::setOptMenu(KEY_IDX key, ZOptionsMenu* menu)
{
    // The menu is held by a guarded pointer: once it is deleted it reads as null, and press()
    // falls through to the slot.
    keys[key].menu = menu;
}

void ZSoftKey::setClickedSlot(KEY_IDX key, const QObject* receiver, const char* member)
{
    keys[key].clicked = ZSlot(receiver, member);
    keys[key].clickedEnabled = true;
}

void ZSoftKey::enableClickedSlot(KEY_IDX key)
{
    keys[key].clickedEnabled = true;
}

void ZSoftKey::disableClickedSlot(KEY_IDX key)
{
    keys[key].clickedEnabled = false;
}

bool ZSoftKey::press(KEY_IDX key)
{
    const Key& pressed = keys[key];
    // A menu takes precedence, so the slot of a key that has both is not called.
    if (pressed.menu) {
        // The menu opens over the screen that this bar belongs to.
        QWidget* screen = parentWidget();
        while (screen && !qobject_cast<ZMainWidget*>(screen))
            screen = screen->parentWidget();
        pressed.menu->popup(screen ? screen : window());
        return true;
    }
    if (pressed.clickedEnabled && pressed.clicked.isValid()) {
        pressed.clicked.invoke();
        return true;
    }
    return false;
}

void ZSoftKey::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QLinearGradient shade(0, 0, 0, height());
    shade.setColorAt(0, QColor(0x4a, 0x50, 0x59));
    shade.setColorAt(1, QColor(0x22, 0x25, 0x2a));
    painter.fillRect(rect(), shade);

    painter.setPen(Qt::white);
    // Each label gets half the bar less an 8-pixel margin. At width 240, half is 112: the left
    // label starts at 8 and the right one at 120.
    const int half = width() / 2 - 8;
    const QRect left(8, 0, half, height());
    const QRect right(width() - 8 - half, 0, half, height());
    const QFontMetrics metrics = fontMetrics();
    painter.drawText(left, Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(keys[LEFT].text, Qt::ElideRight, half));
    painter.drawText(right, Qt::AlignRight | Qt::AlignVCenter,
                     metrics.elidedText(keys[RIGHT].text, Qt::ElideRight, half));
}

void ZSoftKey::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    // At width 240, x = 119 is the left key and x = 120 the right.
    press(event->position().x() < width() / 2 ? LEFT : RIGHT);
}
