// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "ZSkinService.h"
#include "ZSlot.h"

#include <QList>
#include <QPixmap>
#include <QWidget>

/// An options menu that pops up above the soft keys of the screen it is opened
/// on. Entries have ids and positions; up/down move between enabled entries,
/// select or the left soft key choose, the right soft key or back close it.
class ZOptionsMenu : public QWidget {
    Q_OBJECT
public:
    struct Entry {
        int id = -1;
        QString text;
        QPixmap pixmap;
        bool separator = false;
        bool enabled = true;
        ZSlot slot;
    };

    /// rect, name, flags and class id only matter to the phone's skin.
    ZOptionsMenu(QRect& rect, QWidget* parent, const char* name, unsigned int flags,
                 ZSkinService::WidgetClsID clsId);

    /// Inserts an entry at position index (-1: at the end). Submenus are not
    /// supported and must be nullptr. Returns id.
    int insertItem(const QString& text, ZOptionsMenu* submenu, const QPixmap* pixmap,
                   bool autoResize, int id, int index);
    int insertSeparator(int id, int index);
    /// Choosing entry id calls member of receiver (a SLOT() signature).
    bool connectItem(int id, const QObject* receiver, const char* member);
    void changeItem(int id, const QString& text, const QPixmap* pixmap);
    /// A disabled entry is shown greyed and cannot be chosen.
    void setItemEnabled(int id, bool enabled);
    bool isItemEnabled(int id) const;

    const QList<Entry>& entries() const { return items; }
    /// Entry id's text as the menu paints it: elided only when even the whole
    /// screen's width is too narrow for it.
    QString shownText(int id) const;
    /// The id of the highlighted entry, -1 when none.
    int currentId() const;
    bool isOpen() const { return isVisible(); }

    /// Opens the menu over screen, with the first choosable entry current.
    void popup(QWidget* screen);
    void close();
    /// Closes the menu and calls entry id's slot; false when it cannot be chosen.
    bool activateItem(int id);

signals:
    /// popup() is about to open the menu: its entries may still be changed.
    void aboutToShow();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int indexOfId(int id) const;
    bool isChoosable(int index) const;
    void moveCurrent(int step);
    int rowHeight() const;
    QSize menuSize() const;
    void insertEntry(const Entry& entry, int index);
    void entriesChanged();
    QRect entryRect(int index) const;
    QRect textRect(int index) const;
    QString shownTextAt(int index) const;
    bool hasIcons() const;
    void place();

    QList<Entry> items;
    int current = -1;
    QPointer<QWidget> returnFocus;
};
