// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "ZSkinService.h"

#include <QListView>
#include <QPixmap>
#include <QString>

#include <functional>
#include <memory>
#include <unordered_map>

class ZListBoxItem;
class ZListBoxModel;

/// The phone's list: rows of icon and text, moved through with up/down and
/// chosen with select (Return/Enter) or a click, which emits selected(index).
/// Built on model/view so that listings of 100,000 rows stay quick. A text
/// too long for its row is cut where textElideMode() says (at its end
/// unless set otherwise), or as a text cut set with setTextCut() says.
class ZListBox : public QListView {
    Q_OBJECT
public:
    enum ListItemRegion { LIST_ITEM_ICON = 0, LIST_ITEM_SUBTEXT = 1, LIST_ITEM_TEXT = 2 };

    ZListBox(QWidget* parent, unsigned int flags, ZSkinService::WidgetClsID clsId);
    ~ZListBox() override;

    /// The font of the item texts; the stand-in uses it for every region.
    void setItemFont(ListItemRegion region, QFont& font, bool highlighted);
    /// Takes ownership of item and appends it (index -1) or inserts it at
    /// index. The list keeps the item's text and icon, not the item itself.
    void insertItem(ZListBoxItem* item, int index = -1, bool autoUpdate = true);
    void clear();
    /// An item with row index's text and icon, owned by the list and valid
    /// until the list next changes; nullptr for no such row.
    ZListBoxItem* item(int index) const;
    /// Row index's text and icon without making an item (empty for no such row).
    QString itemText(int index) const;
    QPixmap itemPixmap(int index) const;
    /// Gives row index the icon pixmap, in place: its text, the highlight and
    /// the filter stay. No effect for no such row.
    void setItemPixmap(int index, const QPixmap& pixmap);
    /// Gives row index a note shown at its right end ("43%"), its text
    /// cut to make room; empty removes it. clear() removes every note.
    void setItemNote(int index, const QString& note);
    QString itemNote(int index) const;
    /// Cuts row index's text to fit width pixels of metrics' font.
    using TextCut =
        std::function<QString(int index, const QString& text, int width, const QFontMetrics&)>;
    /// Rows too long are cut by cut, in place of textElideMode(); an empty
    /// one gives them back to it, as clear() does.
    void setTextCut(TextCut cut);
    /// Row index's text as the text cut paints it at its row's width, beside
    /// its note; empty without a text cut or for a row not shown.
    QString paintedCut(int index) const;
    int count() const;
    /// The highlighted row, -1 when none.
    int currentItem() const;
    /// Highlights row index, if it is shown.
    void setCurrentItem(int index);

    /// Shows only the rows whose text holds text, ignoring case, and always
    /// the first keptRows rows; the highlight goes to the first other row
    /// shown, else to the first row. An empty text shows every row again, the
    /// highlight staying on its row. Rows keep their indexes (item(),
    /// selected()) whatever is shown; clear() and insertItem() end the filter.
    void setFilter(const QString& text, int keptRows = 0);
    QString filter() const;
    /// How many rows are shown, and the index of the row shown at position
    /// (from the top, -1 for none): what the screen shows.
    int shownCount() const;
    int shownRow(int position) const;
    /// The text shown below the kept rows where a filter leaves no other
    /// row ("Nothing found"); none by default.
    void setNoMatchText(const QString& text);
    /// That text while it shows, else empty.
    QString noMatchShown() const;

signals:
    /// Row index was chosen.
    void selected(int index);
    /// The list was emptied: a new listing comes.
    void cleared();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    friend class ZListBoxDelegate;
    /// text of row index cut to fit width pixels.
    QString cutText(int index, const QString& text, int width, const QFontMetrics& metrics) const;
    // Items keep their icon as an index into the list's table of icons.
    friend class ZListBoxItem;
    quint32 iconIndexOf(const QPixmap& pixmap);
    const QPixmap& iconAt(quint32 index) const;

    void forgetShownItems();

    ZListBoxModel* rows;
    QString noMatch;
    TextCut textCut;
    // What item() made, kept until the rows change: a row is no item itself.
    mutable std::unordered_map<int, std::unique_ptr<ZListBoxItem>> shownItems;
};
