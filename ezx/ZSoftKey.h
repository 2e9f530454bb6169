// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "ZOptionsMenu.h"
#include "ZSlot.h"

#include <QFont>
#include <QHash>
#include <QPointer>
#include <QWidget>

/// The two-key soft-key bar at the bottom of a screen. Each key has a label
/// and an action: a menu that it opens, or a slot that it calls.
class ZSoftKey : public QWidget {
    Q_OBJECT
public:
    enum KEY_IDX { LEFT = 0, RIGHT = 1 };
    enum TEXT_PRIORITY { PRIORITY_NORMAL = 0 };

    ZSoftKey(const QString& skin, QWidget* parent, QWidget* receiver);

    void setText(KEY_IDX key, const QString& text, TEXT_PRIORITY priority = PRIORITY_NORMAL);
    QString text(KEY_IDX key) const { return keys[key].text; }
    /// Makes key open menu (nullptr: no menu).
    void setOptMenu(KEY_IDX key, ZOptionsMenu* menu);
    ZOptionsMenu* optMenu(KEY_IDX key) const { return keys[key].menu; }
    /// Makes key call member of receiver (a SLOT() signature); enables it.
    void setClickedSlot(KEY_IDX key, const QObject* receiver, const char* member);
    void enableClickedSlot(KEY_IDX key);
    void disableClickedSlot(KEY_IDX key);
    /// Carries out key's action as a press would; false when it has none.
    bool press(KEY_IDX key);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct Key {
        QString text;
        QPointer<ZOptionsMenu> menu;
        ZSlot clicked;
        bool clickedEnabled = false;
    };
    QRect halfOf(KEY_IDX key) const;
    QRect labelRect(KEY_IDX key) const;
    QString elided(const QString& text);

    Key keys[2];
    QHash<QString, QString> elidedLabels;
    int elidedWidth = -1;
    QFont elidedFont;
};
