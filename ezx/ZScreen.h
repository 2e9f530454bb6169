// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class ZMainWidget;

/// The phone's 240x320 display: the one desktop window that holds every
/// screen. Screens are stacked in the order shown; the top one is raised and
/// has the keyboard focus, and hiding it uncovers the one below.
class ZScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int Width = 240;
    static constexpr int Height = 320;

    /// The display, made on first use (after the application object).
    static ZScreen* instance();

    /// The screen shown last that is still visible, nullptr when none.
    ZMainWidget* topScreen() const;

    void present(ZMainWidget* screen);
    void withdraw(ZMainWidget* screen);

private:
    ZScreen();
    void focusTop();

    QList<QPointer<ZMainWidget>> stack;
};
