// SPDX-License-Identifier: GPL-2.0-or-later
#include "ZScreen.h"

#include "ZMainWidget.h"

#include <QPalette>

// Holds the one display window and its stack of screens. present() appends a screen and withdraw()
// takes it off; both finish in focusTop(), which raises the screen that topScreen() finds and
// gives it the keyboard focus. The stack keeps QPointers, so a deleted screen leaves a null entry,
// which topScreen() skips and the next present() or withdraw() removes.
static QPalette phonePalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0xee, 0xf1, 0xf5));
    palette.setColor(QPalette::WindowText, QColor(0x1c, 0x1f, 0x24));
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, QColor(0x1c, 0x1f, 0x24));
    palette.setColor(QPalette::Highlight, QColor(0x2f, 0x6f, 0xbf));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Dark, QColor(0x3a, 0x40, 0x48));
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(0xa0, 0xa4, 0xaa));
    return palette;
}

ZScreen* ZScreen::instance()
{
    // Turns null if the display is deleted, so that a later call makes a new one instead of
    // returning a dangling pointer.
    static QPointer<ZScreen> display;
    if (!display)
        display = new ZScreen();
    return display;
}

ZScreen::ZScreen() : QWidget(nullptr)
{
    setObjectName(QStringLiteral("ZScreen"));
    setFixedSize(Width, Height);
    setPalette(phonePalette());
    setAutoFillBackground(true);
}

ZMainWidget* ZScreen::topScreen() const
{
    // isHidden() asks about the screen's own state, so a screen still counts while the display
    // around it is not shown.
    for (auto it = stack.crbegin(); it != stack.crend(); ++it) {
        if (*it && !(*it)->isHidden())
            return *it;
    }
    return nullptr;
}

void ZScreen::present(ZMainWidget* screen)
{
    stack.removeIf([](const QPointer<ZMainWidget>& entry) { return entry.isNull(); });
    // A screen still on the stack was not hidden: the display itself was shown again.
    if (!stack.contains(screen))
        stack.append(screen);
    if (!isVisible())
        show();
    focusTop();
}

void ZScreen::withdraw(ZMainWidget* screen)
{
    stack.removeIf(
        [screen](const QPointer<ZMainWidget>& entry) { return entry.isNull() || entry == screen; });
    focusTop();
}

void ZScreen::focusTop()
{
    ZMainWidget* top = topScreen();
    if (!top)
        return;
    top->raise();
    setWindowTitle(top->windowTitle());

    // A screen uncovered again gets back the focus it had. Without a visible focus widget, the
    // first visible, enabled child that takes Tab focus is chosen, else the screen itself.
    QWidget* target = top->focusWidget();
    if (!target || !target->isVisible()) {
        target = top;
        const QList<QWidget*> children = top->findChildren<QWidget*>();
        for (QWidget* child : children) {
            if (child->isVisible() && child->isEnabled() && (child->focusPolicy() & Qt::TabFocus)) {
                target = child;
                break;
            }
        }
    }
    target->setFocus(Qt::OtherFocusReason);
}
