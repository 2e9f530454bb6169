// SPDX-License-Identifier: GPL-2.0-or-later
#include "ZSoftKey.h"

#include "ZMainWidget.h"
#include "ZOptionsMenu.h"

#include <QApplication>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

// Between a label and the bar's outer edge.
static constexpr int Margin = 8;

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
    // The other label stays as it is painted.
    update(halfOf(key));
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

// A label is painted within its half: a glyph reaching past the text's end
// stays where a change of that label repaints.
QRect ZSoftKey::halfOf(KEY_IDX key) const
{
    const int middle = width() / 2;
    return key == LEFT ? QRect(0, 0, middle, height())
                       : QRect(middle, 0, width() - middle, height());
}

// A label's text: its half less a margin at the bar's outer edge.
QRect ZSoftKey::labelRect(KEY_IDX key) const
{
    return halfOf(key).adjusted(key == LEFT ? Margin : 0, 0, key == LEFT ? 0 : -Margin, 0);
}

// The labels take turns with a few others (Cancel during a fetch): each is
// cut to its half once, not at each paint.
QString ZSoftKey::elided(const QString& text)
{
    // A handful of labels come and go; a caller setting ever new ones starts the list again.
    if (elidedWidth != labelRect(LEFT).width() || elidedFont != font() ||
        elidedLabels.size() >= 16) {
        elidedLabels.clear();
        elidedWidth = labelRect(LEFT).width();
        elidedFont = font();
    }
    auto known = elidedLabels.constFind(text);
    if (known == elidedLabels.cend())
        known =
            elidedLabels.insert(text, fontMetrics().elidedText(text, Qt::ElideRight, elidedWidth));
    return *known;
}

void ZSoftKey::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    QLinearGradient shade(0, 0, 0, height());
    shade.setColorAt(0, QColor(0x4a, 0x50, 0x59));
    shade.setColorAt(1, QColor(0x22, 0x25, 0x2a));
    painter.fillRect(rect(), shade);

    painter.setPen(Qt::white);
    for (const KEY_IDX key : {LEFT, RIGHT}) {
        const QRect half = halfOf(key);
        if (!event->rect().intersects(half))
            continue;
        painter.setClipRect(half);
        painter.drawText(labelRect(key),
                         (key == LEFT ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter,
                         elided(keys[key].text));
    }
}

void ZSoftKey::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    // At width 240, x = 119 is the left key and x = 120 the right.
    press(event->position().x() < width() / 2 ? LEFT : RIGHT);
}
