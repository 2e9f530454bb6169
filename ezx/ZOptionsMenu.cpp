// SPDX-License-Identifier: GPL-2.0-or-later
#include "ZOptionsMenu.h"

#include "ZSoftKey.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QtMath>

// Draws and runs a pop-up list of entries as a child widget of the screen it opens on. The entries
// sit in one list, and the highlight is an index into it that is either -1 or a choosable entry.
// popup() measures, places and focuses the menu; from there a key or a mouse release ends in
// activateItem() or close(). Painting, mouse hits and the menu's height all rest on entryRect(),
// while menuSize() and textRect() must agree on the same borders, paddings and icon column.
static constexpr int Border = 1;
static constexpr int Padding = 8;
static constexpr int IconSize = 16;
static constexpr int SeparatorHeight = 7;

ZOptionsMenu::ZOptionsMenu(QRect&, QWidget* parent, const char* name, unsigned int,
                           ZSkinService::WidgetClsID)
    : QWidget(parent)
{
    setObjectName(QString::fromLatin1(name));
    setFocusPolicy(Qt::StrongFocus);
    // The menu keeps its own size of text over any screen it opens on.
    QFont entriesFont(QApplication::font().family(), -1, QFont::Normal);
    entriesFont.setPixelSize(15);
    setFont(entriesFont);
    // An explicit hide keeps Qt from showing the menu along with its parent screen; it appears
    // only through popup().
    hide();
}

int ZOptionsMenu::insertItem(const QString& text, ZOptionsMenu*, const QPixmap* pixmap, bool,
                             int id, int index)
{
    Entry entry;
    entry.id = id;
    entry.text = text;
    if (pixmap)
        entry.pixmap = *pixmap;
    insertEntry(entry, index);
    return id;
}

int ZOptionsMenu::insertSeparator(int id, int index)
{
    Entry entry;
    entry.id = id;
    entry.separator = true;
    insertEntry(entry, index);
    return id;
}

bool ZOptionsMenu::connectItem(int id, const QObject* receiver, const char* member)
{
    const int index = indexOfId(id);
    if (index < 0)
        return false;
    // Replaces any slot connected before, even when the new one turns out invalid and false is
    // returned.
    items[index].slot = ZSlot(receiver, member);
    return items[index].slot.isValid();
}

void ZOptionsMenu::changeItem(int id, const QString& text, const QPixmap* pixmap)
{
    const int index = indexOfId(id);
    if (index < 0)
        return;
    items[index].text = text;
    // A null pixmap keeps the icon the entry already has.
    if (pixmap)
        items[index].pixmap = *pixmap;
    entriesChanged();
}

void ZOptionsMenu::setItemEnabled(int id, bool enabled)
{
    const int index = indexOfId(id);
    if (index < 0 || items[index].enabled == enabled)
        return;
    items[index].enabled = enabled;
    // The highlight may not rest on a disabled entry: it goes to the next choosable one, or to -1
    // when there is none.
    if (index == current)
        moveCurrent(1);
    update();
}

bool ZOptionsMenu::isItemEnabled(int id) const
{
    const int index = indexOfId(id);
    return index >= 0 && items[index].enabled;
}

int ZOptionsMenu::currentId() const
{
    return current >= 0 ? items[current].id : -1;
}

void ZOptionsMenu::popup(QWidget* screen)
{
    if (!screen)
        return;
    // Emitted before place(), so that entries changed by a receiver are counted in the size and in
    // the choice of the first entry.
    emit aboutToShow();
    if (parentWidget() != screen)
        setParent(screen);
    // A menu already open on this screen has the focus itself, so the widget remembered at the
    // first opening is kept. Moving to another screen hides the menu in setParent(), and the new
    // screen's focus is then remembered.
    if (isHidden()) {
        QWidget* had = screen->focusWidget();
        returnFocus = had && had != this ? had : screen;
    }
    place();
    // From -1 a step of 1 tries entry 0 first.
    current = -1;
    moveCurrent(1);
    raise();
    show();
    setFocus(Qt::PopupFocusReason);
}

void ZOptionsMenu::close()
{
    if (isHidden())
        return;
    // Focus goes back first, so that hiding does not send it anywhere else.
    if (returnFocus)
        returnFocus->setFocus(Qt::PopupFocusReason);
    returnFocus = nullptr;
    hide();
    current = -1;
}

// Takes a copy of the slot, so the call does not depend on the entry still being in the list. An
// unknown id gives index -1, which isChoosable() refuses.
bool ZOptionsMenu::activateItem(int id)
{
    const int index = indexOfId(id);
    if (!isChoosable(index))
        return false;
    // The slot may run for long or open another screen: the menu is gone first.
    const ZSlot slot = items[index].slot;
    close();
    slot.invoke();
    return true;
}

void ZOptionsMenu::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Base));
    painter.setPen(palette().color(QPalette::Dark));
    // One pixel less each way, since drawRect() with a thin pen paints its right and bottom lines
    // just outside the given size.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));

    for (int i = 0; i < items.size(); ++i) {
        const Entry& entry = items[i];
        const QRect row = entryRect(i);
        if (entry.separator) {
            painter.setPen(palette().color(QPalette::Dark));
            const int y = row.center().y();
            painter.drawLine(row.left() + Padding / 2, y, row.right() - Padding / 2, y);
            continue;
        }
        QColor ink =
            palette().color(entry.enabled ? QPalette::Active : QPalette::Disabled, QPalette::Text);
        if (i == current) {
            painter.fillRect(row, palette().color(QPalette::Highlight));
            ink = palette().color(QPalette::HighlightedText);
        }
        if (!entry.pixmap.isNull()) {
            const QPixmap icon = entry.pixmap.scaled(IconSize, IconSize, Qt::KeepAspectRatio,
                                                     Qt::SmoothTransformation);
            painter.drawPixmap(Border + Padding, row.top() + (row.height() - icon.height()) / 2,
                               icon);
        }
        painter.setPen(ink);
        painter.drawText(textRect(i), Qt::AlignLeft | Qt::AlignVCenter, shownTextAt(i));
    }
}

void ZOptionsMenu::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Up:
        moveCurrent(-1);
        break;
    case Qt::Key_Down:
        moveCurrent(1);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F1:
        if (current >= 0)
            activateItem(items[current].id);
        break;
    case Qt::Key_F2:
    case Qt::Key_F3:
    case Qt::Key_Backspace:
    case Qt::Key_Escape:
        close();
        break;
    default:
        break;
    }
    // Nothing reaches the screen below an open menu.
    event->accept();
}

void ZOptionsMenu::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    for (int i = 0; i < items.size(); ++i) {
        if (entryRect(i).contains(event->position().toPoint())) {
            activateItem(items[i].id);
            // The slot may have changed the entries, so the loop must not go on.
            return;
        }
    }
}

// The first match wins, separators included, so ids must be unique: keys and mouse also choose by
// id, not by position.
int ZOptionsMenu::indexOfId(int id) const
{
    for (int i = 0; i < items.size(); ++i) {
        if (items[i].id == id)
            return i;
    }
    return -1;
}

bool ZOptionsMenu::isChoosable(int index) const
{
    return index >= 0 && index < items.size() && !items[index].separator && items[index].enabled;
}

void ZOptionsMenu::moveCurrent(int step)
{
    const int count = items.size();
    int index = current;
    for (int tried = 0; tried < count; ++tried) {
        // Adding count keeps the remainder from going negative: with 4 entries, up from 0 gives (0
        // - 1 + 4) % 4 = 3. After count tries the search is back at the current entry, so a sole
        // choosable one stays highlighted.
        index = (index + step + count) % count;
        if (isChoosable(index)) {
            current = index;
            update();
            return;
        }
    }
    // Nothing to choose: a current entry that just became disabled goes.
    if (!isChoosable(current))
        current = -1;
    update();
}

int ZOptionsMenu::rowHeight() const
{
    return fontMetrics().height() + 10;
}

QSize ZOptionsMenu::menuSize() const
{
    // Exact widths, rounded up: a rounded-down width would elide the widest text.
    const QFontMetricsF metrics(font());
    int textWidth = 0;
    for (const Entry& entry : items)
        textWidth = qMax(textWidth, qCeil(metrics.horizontalAdvance(entry.text)));
    const int iconWidth = hasIcons() ? IconSize + Padding / 2 : 0;
    const int width = 2 * Border + 2 * Padding + iconWidth + textWidth;
    const int maxWidth = parentWidget() ? parentWidget()->width() : width;
    const int height =
        items.isEmpty() ? 2 * Border : entryRect(items.size() - 1).bottom() + 1 + Border;
    // At least 120 pixels wide, but never wider than the screen. A widest text of 101 with icons
    // gives 2 + 16 + 20 + 101 = 139. On a screen 100 wide the inner qMin() lowers the minimum to
    // 100 too, as qBound() needs a minimum no greater than its maximum.
    return QSize(qBound(qMin(120, maxWidth), width, maxWidth), height);
}

void ZOptionsMenu::insertEntry(const Entry& entry, int index)
{
    if (index < 0 || index > items.size())
        index = items.size();
    items.insert(index, entry);
    // Keeps the highlight on the same entry: with current 2, an insertion at 1 makes it 3. A
    // current of -1 is below every index and stays.
    if (current >= index)
        ++current;
    entriesChanged();
}

void ZOptionsMenu::entriesChanged()
{
    // A hidden menu needs no placing, as popup() does it, and may have no parent, which place()
    // relies on.
    if (!isHidden())
        place();
    update();
}

// Sums the heights of the entries above, so index must be valid. With rows of 28, an entry after
// one row and one separator starts at 1 + 28 + 7 = 36.
QRect ZOptionsMenu::entryRect(int index) const
{
    int top = Border;
    for (int i = 0; i < index; ++i)
        top += items[i].separator ? SeparatorHeight : rowHeight();
    const int height = items[index].separator ? SeparatorHeight : rowHeight();
    return QRect(Border, top, width() - 2 * Border, height);
}

QRect ZOptionsMenu::textRect(int index) const
{
    const QRect row = entryRect(index);
    // One entry with an icon indents the text of all, so that they line up. In a menu 139 wide,
    // left is 29 and 139 - 1 - 8 - 29 = 101 remains, just what menuSize() reserved for the widest
    // text.
    const int left = Border + Padding + (hasIcons() ? IconSize + Padding / 2 : 0);
    return QRect(left, row.top(), width() - Border - Padding - left, row.height());
}

QString ZOptionsMenu::shownText(int id) const
{
    const int index = indexOfId(id);
    return index < 0 ? QString() : shownTextAt(index);
}

QString ZOptionsMenu::shownTextAt(int index) const
{
    return QFontMetricsF(font()).elidedText(items[index].text, Qt::ElideRight,
                                            textRect(index).width());
}

bool ZOptionsMenu::hasIcons() const
{
    for (const Entry& entry : items) {
        if (!entry.pixmap.isNull())
            return true;
    }
    return false;
}

// At the bottom-left of the screen, just above its soft keys.
void ZOptionsMenu::place()
{
    // Resized first, because the position below is worked out from the new height.
    resize(menuSize());
    const QWidget* screen = parentWidget();
    const auto* bar = screen->findChild<ZSoftKey*>(QString(), Qt::FindDirectChildrenOnly);
    const int bottom = bar && !bar->isHidden() ? bar->y() : screen->height();
    move(0, qMax(0, bottom - height()));
}
