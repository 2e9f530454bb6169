// SPDX-License-Identifier: GPL-2.0-or-later
#include "ZListBox.h"

#include "ZListBoxItem.h"

#include <QAbstractListModel>
#include <QHash>
#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>
#include <vector>

static constexpr int IconColumn = 24;
static constexpr int Padding = 4;

// The rows: each row's text and the index of its icon in a short table of
// the distinct icons, not an item object a row. Rows appended at the end
// reach the view together, from the event loop or as soon as the list needs
// them: one insertion of a whole listing costs the view far less than one
// insertion per row.
class ZListBoxModel : public QAbstractListModel {
public:
    // The table of icons starts with the null pixmap, an item's icon until it is set.
    explicit ZListBoxModel(QObject* parent) : QAbstractListModel(parent)
    {
        icons.append(QPixmap());
        iconIndex.insert(icons.first().cacheKey(), 0);
    }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        if (parent.isValid())
            return 0;
        return filtered ? int(visible.size()) : shown;
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        const int row = index.row() < rowCount() ? rowAt(index.row()) : -1;
        if (row < 0 || index.column() != 0)
            return QVariant();
        if (role == Qt::DisplayRole)
            return texts[row];
        if (role == Qt::DecorationRole)
            return icon(row);
        if (role == Qt::UserRole)
            return notes.value(row);
        return QVariant();
    }

    /// The row shown at position, -1 for none; unfiltered, every row counts,
    /// also those the view has not been told of yet.
    int rowAt(int position) const
    {
        if (!filtered)
            return has(position) ? position : -1;
        return position >= 0 && position < int(visible.size()) ? visible[position] : -1;
    }

    /// Where row is shown, -1 when it is not.
    int positionOf(int row) const
    {
        if (!filtered)
            return has(row) ? row : -1;
        const auto found = std::lower_bound(visible.begin(), visible.end(), row);
        return found != visible.end() && *found == row ? int(found - visible.begin()) : -1;
    }

    int shownCount() const { return filtered ? int(visible.size()) : size(); }
    const QString& filterText() const { return needle; }

    void setFilter(const QString& text, int keptRows)
    {
        announce();
        beginResetModel();
        // Typing on narrows the rows shown: only they need looking at.
        const bool narrows = filtered && keptRows == kept && !needle.isEmpty() &&
                             text.contains(needle, Qt::CaseInsensitive);
        needle = text;
        kept = keptRows;
        filtered = !text.isEmpty();
        if (!filtered) {
            std::vector<int>().swap(visible);
        } else if (narrows) {
            const auto drop = [this](int row) {
                return row >= kept && !texts[row].contains(needle, Qt::CaseInsensitive);
            };
            visible.erase(std::remove_if(visible.begin(), visible.end(), drop), visible.end());
        } else {
            visible.clear();
            const int count = size();
            for (int row = 0; row < count; ++row)
                if (row < kept || texts[row].contains(needle, Qt::CaseInsensitive))
                    visible.push_back(row);
        }
        endResetModel();
    }

    /// Whether a filter shows none of the rows but the kept ones.
    bool matchesNone() const
    {
        return filtered && !needle.isEmpty() && (visible.empty() || visible.back() < kept);
    }

    /// The first row shown after the kept ones, else the first row shown; -1 for none.
    int firstMatch() const
    {
        const int count = shownCount();
        for (int position = 0; position < count; ++position)
            if (rowAt(position) >= kept)
                return rowAt(position);
        return rowAt(0);
    }

    /// Every row, also those the view has not been told of yet.
    int size() const { return int(texts.size()); }

    bool has(int row) const { return row >= 0 && row < size(); }
    const QString& text(int row) const { return texts[row]; }
    QString note(int row) const { return notes.value(row); }
    void setNote(int row, const QString& note)
    {
        if (note.isEmpty())
            notes.remove(row);
        else
            notes.insert(row, note);
    }
    const QPixmap& icon(int row) const { return icons[iconOf[row]]; }
    const QPixmap& iconAt(quint32 index) const { return icons[index]; }

    /// Row's icon is icons' entry shared.
    void insert(QString text, quint32 shared, int row)
    {
        if (filtered)
            setFilter(QString(), 0);
        if (!has(row)) {
            append(std::move(text), shared);
            return;
        }
        announce();
        beginInsertRows(QModelIndex(), row, row);
        texts.insert(texts.begin() + row, std::move(text));
        iconOf.insert(iconOf.begin() + row, shared);
        ++shown;
        endInsertRows();
    }

    void setIcon(int row, const QPixmap& pixmap)
    {
        iconOf[row] = iconIndexOf(pixmap);
        const int position = positionOf(row);
        if (position >= 0 && position < rowCount()) {
            const QModelIndex changed = index(position);
            emit dataChanged(changed, changed, {Qt::DecorationRole});
        }
    }

    /// Tells the view of the rows appended since it last heard.
    void announce()
    {
        if (filtered || shown == size())
            return;
        beginInsertRows(QModelIndex(), shown, size() - 1);
        shown = size();
        endInsertRows();
    }

    void clear()
    {
        beginResetModel();
        notes.clear();
        // Swapped out, so that a long listing's memory goes back at once.
        std::vector<QString>().swap(texts);
        std::vector<quint32>().swap(iconOf);
        shown = 0;
        std::vector<int>().swap(visible);
        needle.clear();
        filtered = false;
        endResetModel();
    }

    /// The index of pixmap in the table of icons, added if new. The table
    /// outlives clear(): items made before it still name their icons, and a
    /// list shows a few distinct ones.
    quint32 iconIndexOf(const QPixmap& pixmap)
    {
        // Rows in a row mostly share their icon.
        const qint64 key = pixmap.cacheKey();
        if (key == lastKey)
            return lastIcon;
        const auto known = iconIndex.constFind(key);
        if (known != iconIndex.cend()) {
            lastIcon = *known;
        } else {
            icons.append(pixmap);
            lastIcon = *iconIndex.insert(key, quint32(icons.size() - 1));
        }
        lastKey = key;
        return lastIcon;
    }

private:
    void append(QString text, quint32 icon)
    {
        texts.push_back(std::move(text));
        iconOf.push_back(icon);
        if (announcing)
            return;
        announcing = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                announcing = false;
                announce();
            },
            Qt::QueuedConnection);
    }

    std::vector<QString> texts;
    std::vector<quint32> iconOf;
    // A listing has a few distinct icons; a pixmap is known by its cache key.
    QList<QPixmap> icons;
    QHash<qint64, quint32> iconIndex;
    qint64 lastKey = 0;
    quint32 lastIcon = 0;
    int shown = 0; // rows the view knows of: the first ones
    bool announcing = false;
    // The filter: the rows shown, in order, while filtered.
    std::vector<int> visible;
    QHash<int, QString> notes; // the few rows with a note
    QString needle;
    int kept = 0;
    bool filtered = false;
};

// Where a row's text stands: after the icon's column, short of a note.
static QRect textBox(const QRect& row, const QString& note, const QFontMetrics& metrics)
{
    QRect box = row.adjusted(Padding + IconColumn + 2 * Padding, 0, -Padding, 0);
    if (!note.isEmpty())
        box.setRight(box.right() - metrics.horizontalAdvance(note) - 2 * Padding);
    return box;
}

// A row: the icon centred in its column, then the text; the current row highlighted.
class ZListBoxDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
        const bool current = view && view->currentIndex() == index;
        const QPalette& palette = option.palette;
        painter->save();
        painter->fillRect(option.rect,
                          palette.color(current ? QPalette::Highlight : QPalette::Base));

        const QRect iconBox(option.rect.left() + Padding, option.rect.top(), IconColumn,
                            option.rect.height());
        QPixmap icon = index.data(Qt::DecorationRole).value<QPixmap>();
        if (icon.width() > IconColumn || icon.height() > IconColumn)
            icon =
                icon.scaled(IconColumn, IconColumn, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        if (!icon.isNull()) {
            const QSize size = icon.deviceIndependentSize().toSize();
            painter->drawPixmap(iconBox.left() + (iconBox.width() - size.width()) / 2,
                                iconBox.top() + (iconBox.height() - size.height()) / 2, icon);
        }

        painter->setFont(option.font);
        painter->setPen(palette.color(current ? QPalette::HighlightedText : QPalette::Text));
        // A note stands at the row's right end; the text gives way to it.
        const QString note = index.data(Qt::UserRole).toString();
        if (!note.isEmpty())
            painter->drawText(textBox(option.rect, QString(), option.fontMetrics),
                              Qt::AlignRight | Qt::AlignVCenter, note);
        const QRect box = textBox(option.rect, note, option.fontMetrics);
        const QString text = index.data(Qt::DisplayRole).toString();
        const auto* list = qobject_cast<const ZListBox*>(view);
        painter->drawText(box, Qt::AlignLeft | Qt::AlignVCenter,
                          list ? list->cutText(list->rows->rowAt(index.row()), text, box.width(),
                                               option.fontMetrics)
                               : option.fontMetrics.elidedText(text, Qt::ElideRight, box.width()));
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        return QSize(option.rect.width(), qMax(option.fontMetrics.height() + 8, IconColumn + 2));
    }
};

ZListBox::ZListBox(QWidget* parent, unsigned int, ZSkinService::WidgetClsID)
    : QListView(parent), rows(new ZListBoxModel(this))
{
    setModel(rows);
    setItemDelegate(new ZListBoxDelegate(this));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFrameShape(QFrame::NoFrame);
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        setCurrentIndex(index);
        emit selected(rows->rowAt(index.row()));
    });
}

ZListBox::~ZListBox() = default;

void ZListBox::setItemFont(ListItemRegion, QFont& font, bool)
{
    setFont(font);
}

void ZListBox::insertItem(ZListBoxItem* item, int index, bool)
{
    const bool wasEmpty = rows->size() == 0;
    forgetShownItems();
    // An item made for another list names its icon in that one's table.
    const quint32 icon = item->list == this ? item->icon : rows->iconIndexOf(item->pixmap(0));
    rows->insert(std::move(item->text), icon, index);
    delete item;
    // A fresh listing starts on its first row.
    if (wasEmpty) {
        rows->announce();
        setCurrentIndex(rows->index(0));
    }
}

void ZListBox::clear()
{
    forgetShownItems();
    textCut = nullptr;
    rows->clear();
    emit cleared();
}

ZListBoxItem* ZListBox::item(int index) const
{
    if (!rows->has(index))
        return nullptr;
    std::unique_ptr<ZListBoxItem>& made = shownItems[index];
    if (!made) {
        made = std::make_unique<ZListBoxItem>(const_cast<ZListBox*>(this), QStringLiteral("%I%M"));
        made->setPixmap(0, rows->icon(index));
        made->appendSubItem(1, rows->text(index));
    }
    return made.get();
}

quint32 ZListBox::iconIndexOf(const QPixmap& pixmap)
{
    return rows->iconIndexOf(pixmap);
}

const QPixmap& ZListBox::iconAt(quint32 index) const
{
    return rows->iconAt(index);
}

void ZListBox::forgetShownItems()
{
    // Replaced, not cleared: clearing would keep (and zero on every insertion)
    // the buckets of a dump's worth of items.
    if (!shownItems.empty())
        shownItems = decltype(shownItems)();
}

QString ZListBox::itemText(int index) const
{
    return rows->has(index) ? rows->text(index) : QString();
}

QPixmap ZListBox::itemPixmap(int index) const
{
    return rows->has(index) ? rows->icon(index) : QPixmap();
}

void ZListBox::setItemPixmap(int index, const QPixmap& pixmap)
{
    if (!rows->has(index))
        return;
    forgetShownItems();
    rows->setIcon(index, pixmap);
}

int ZListBox::count() const
{
    return rows->size();
}

int ZListBox::currentItem() const
{
    const QModelIndex index = currentIndex();
    return index.isValid() ? rows->rowAt(index.row()) : -1;
}

void ZListBox::setCurrentItem(int index)
{
    const int position = rows->positionOf(index);
    if (position < 0)
        return;
    rows->announce();
    setCurrentIndex(rows->index(position));
}

void ZListBox::setFilter(const QString& text, int keptRows)
{
    const int current = currentItem();
    rows->setFilter(text, keptRows);
    setCurrentItem(text.isEmpty() ? current : rows->firstMatch());
}

QString ZListBox::filter() const
{
    return rows->filterText();
}

int ZListBox::shownCount() const
{
    return rows->shownCount();
}

void ZListBox::setItemNote(int index, const QString& note)
{
    if (!rows->has(index) || rows->note(index) == note)
        return;
    rows->setNote(index, note);
    viewport()->update();
}

QString ZListBox::itemNote(int index) const
{
    return rows->note(index);
}

void ZListBox::setTextCut(TextCut cut)
{
    textCut = std::move(cut);
    viewport()->update();
}

QString ZListBox::cutText(int index, const QString& text, int width,
                          const QFontMetrics& metrics) const
{
    return textCut ? textCut(index, text, width, metrics)
                   : metrics.elidedText(text, textElideMode(), width);
}

QString ZListBox::paintedCut(int index) const
{
    const int position = rows->positionOf(index);
    if (!textCut || position < 0)
        return QString();
    // A row the view has not been told of yet is as wide as those it has.
    const QRect shown = visualRect(rows->index(position));
    const QRect row = shown.isValid() ? shown : QRect(0, 0, viewport()->width(), 1);
    const QFontMetrics metrics = fontMetrics();
    return cutText(index, rows->text(index), textBox(row, rows->note(index), metrics).width(),
                   metrics);
}

void ZListBox::setNoMatchText(const QString& text)
{
    noMatch = text;
    viewport()->update();
}

QString ZListBox::noMatchShown() const
{
    return rows->matchesNone() ? noMatch : QString();
}

void ZListBox::paintEvent(QPaintEvent* event)
{
    QListView::paintEvent(event);
    const QString shown = noMatchShown();
    if (shown.isEmpty())
        return;
    // Below the rows kept, where the matches would be.
    QPainter painter(viewport());
    const int last =
        shownCount() > 0 ? visualRect(model()->index(shownCount() - 1, 0)).bottom() : 0;
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawText(viewport()->rect().adjusted(0, last + 8, 0, 0),
                     Qt::AlignHCenter | Qt::AlignTop, shown);
}

int ZListBox::shownRow(int position) const
{
    return rows->rowAt(position);
}

void ZListBox::keyPressEvent(QKeyEvent* event)
{
    const int current = currentItem();
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        setCurrentItem(
            rows->rowAt(rows->positionOf(current) + (event->key() == Qt::Key_Up ? -1 : 1)));
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (current >= 0)
            emit selected(current);
        break;
    default:
        // The soft keys, back and the rest are the screen's.
        event->ignore();
        return;
    }
    event->accept();
}
