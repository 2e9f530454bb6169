// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QPixmap>
#include <QString>

class ZListBox;

/// One row of a ZListBox, built from a layout string such as "%I%M" (an icon,
/// then the main text; the stand-in has that one layout). Sub-item 0 is the
/// icon, sub-item 1 the text. The list box owns an item once it is inserted.
class ZListBoxItem {
public:
    ZListBoxItem(ZListBox* listBox, const QString& layout);

    void setPixmap(int subItem, const QPixmap& pixmap);
    QPixmap pixmap(int subItem) const;
    /// Sets sub-item's text (the stand-in keeps one text per item).
    void appendSubItem(int subItem, const QString& text, bool highlighted = false,
                       const QPixmap* pixmap = nullptr);
    /// The text exactly as appended.
    QString getSubItemText(int subItem, int index, bool withHighlight) const;

private:
    // The list takes the text and icon of an item it is given, then drops it.
    friend class ZListBox;

    QPixmap icon;
    QString text;
};
