// SPDX-License-Identifier: GPL-2.0-or-later
#include "ZAppInfoArea.h"

#include <QLinearGradient>
#include <QPainter>

static constexpr int Margin = 6;
static constexpr int IconHeight = 18;
static constexpr int Gap = 4;

ZAppInfoArea::ZAppInfoArea(QWidget* parent, const char* name, unsigned int,
                           ZSkinService::WidgetClsID)
    : QWidget(parent)
{
    setObjectName(QString::fromLatin1(name));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ZAppInfoArea::removeArea(int area)
{
    if (areas.remove(area))
        update();
}

void ZAppInfoArea::appendIcon(int area, const QPixmap& pixmap, const QString& id)
{
    Entry entry;
    entry.isIcon = true;
    entry.icon = pixmap;
    entry.id = id;
    areas[area].append(entry);
    update();
}

void ZAppInfoArea::appendText(int area, const QString& text, const QString& id)
{
    Entry entry;
    entry.text = text;
    entry.id = id;
    areas[area].append(entry);
    update();
}

// Only area 1 is drawn, so only it has room.
int ZAppInfoArea::getWidth(int area) const
{
    return area == 1 && isVisible() ? width() - 2 * Margin : 0;
}

QSize ZAppInfoArea::sizeHint() const
{
    return QSize(240, 30);
}

void ZAppInfoArea::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintBar(painter, rect(), areas.value(1));
}

void ZAppInfoArea::paintBar(QPainter& painter, const QRect& rect, const QList<Entry>& entries)
{
    QLinearGradient shade(rect.topLeft(), rect.bottomLeft());
    shade.setColorAt(0, QColor(0x3a, 0x40, 0x48));
    shade.setColorAt(1, QColor(0x16, 0x18, 0x1c));
    painter.fillRect(rect, shade);
    painter.setPen(QColor(0xf2, 0xf4, 0xf7));

    const int right = rect.right() - Margin;
    int x = rect.left() + Margin;
    for (const Entry& entry : entries) {
        if (x >= right)
            break;
        if (entry.isIcon) {
            if (entry.icon.isNull())
                continue;
            const QPixmap icon =
                entry.icon.height() > IconHeight
                    ? entry.icon.scaledToHeight(IconHeight, Qt::SmoothTransformation)
                    : entry.icon;
            const QSize size = icon.deviceIndependentSize().toSize();
            painter.drawPixmap(x, rect.top() + (rect.height() - size.height()) / 2, icon);
            x += size.width() + Gap;
        } else {
            const QFontMetrics metrics = painter.fontMetrics();
            const QString text = metrics.elidedText(entry.text, Qt::ElideRight, right - x);
            painter.drawText(QRect(x, rect.top(), right - x, rect.height()),
                             Qt::AlignLeft | Qt::AlignVCenter, text);
            x += metrics.horizontalAdvance(text) + Gap;
        }
    }
}
