// SPDX-License-Identifier: GPL-2.0-or-later
#include "ZAppInfoArea.h"

#include <QEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QTimer>

// Draws a single row of icons and texts, area 1, on a shaded bar, shrinking the font when the row
// is too wide and scrolling it if that is not enough. Changes of entries, size, font or visibility
// lead to refit, which measures the row into the shared fit. Painting takes the font size, text
// widths and offset from fit, and the timer only advances the offset. The measured widths match
// the entries by index, so an edit of area 1 has to be followed by refit before the next paint.
static constexpr int Margin = 6;
static constexpr int IconHeight = 18;
static constexpr int Gap = 4;
// Smaller than this a text is hard to read on the phone's screen: it scrolls instead.
static constexpr int SmallestPixelSize = 11;
// A scroll waits for the start to be read, then moves a pixel a step, as a ticker.
static constexpr int ScrollHoldMs = 600;
static constexpr int ScrollStepMs = 25;

static QPixmap barIcon(const QPixmap& icon)
{
    return icon.height() > IconHeight ? icon.scaledToHeight(IconHeight, Qt::SmoothTransformation)
                                      : icon;
}

// Whole pixels, as QFontMetrics measures: the width a caller fits its text to
// with getWidth is the width it is painted in.
static QList<int> entryWidths(const QList<ZAppInfoArea::Entry>& entries, const QFont& font)
{
    const QFontMetrics metrics(font);
    QList<int> widths;
    // Null icons get a width too, so that an index into the result is also an index into the
    // entries.
    widths.reserve(entries.size());
    for (const ZAppInfoArea::Entry& entry : entries)
        widths.append(entry.isIcon ? barIcon(entry.icon).deviceIndependentSize().toSize().width()
                                   : metrics.horizontalAdvance(entry.text));
    return widths;
}

static int rowWidth(const QList<ZAppInfoArea::Entry>& entries, const QList<int>& widths)
{
    int width = 0;
    for (qsizetype at = 0; at < entries.size(); ++at) {
        // A null icon takes neither width nor gap; paintBar skips it in the same way, and the two
        // must agree.
        if (entries[at].isIcon && entries[at].icon.isNull())
            continue;
        // The gap goes between entries, not before the first: widths 18, 40 and 30 make 18 + 4 +
        // 40 + 4 + 30 = 96.
        if (width > 0)
            width += Gap;
        width += widths[at];
    }
    return width;
}

ZAppInfoArea::ZAppInfoArea(QWidget* parent, const char* name, unsigned int,
                           ZSkinService::WidgetClsID)
    : QWidget(parent), ticker(new QTimer(this))
{
    setObjectName(QString::fromLatin1(name));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(ticker, &QTimer::timeout, this, &ZAppInfoArea::scrollStep);
}

void ZAppInfoArea::removeArea(int area)
{
    // Refitting would restart a running scroll, so removing an area that is not there leaves the
    // row alone.
    if (areas.remove(area))
        refit();
}

void ZAppInfoArea::appendIcon(int area, const QPixmap& pixmap, const QString& id)
{
    Entry entry;
    entry.isIcon = true;
    entry.icon = pixmap;
    entry.id = id;
    areas[area].append(entry);
    refit();
}

void ZAppInfoArea::appendText(int area, const QString& text, const QString& id)
{
    Entry entry;
    entry.text = text;
    entry.id = id;
    areas[area].append(entry);
    refit();
}

// Only area 1 is drawn, so only it has room.
int ZAppInfoArea::getWidth(int area) const
{
    return area == 1 && isVisible() ? contentRect(rect()).width() : 0;
}

bool ZAppInfoArea::isScrolling() const
{
    return ticker->isActive();
}

QSize ZAppInfoArea::sizeHint() const
{
    return QSize(240, 30);
}

void ZAppInfoArea::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintBar(painter, rect(), areas.value(1), fit);
}

void ZAppInfoArea::resizeEvent(QResizeEvent*)
{
    refit();
}

void ZAppInfoArea::showEvent(QShowEvent*)
{
    refit();
}

void ZAppInfoArea::hideEvent(QHideEvent*)
{
    // The offset need not be kept, since showEvent refits and starts the row from its beginning.
    ticker->stop();
}

void ZAppInfoArea::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange)
        refit();
    QWidget::changeEvent(event);
}

QRect ZAppInfoArea::contentRect(const QRect& rect)
{
    return rect.adjusted(Margin, 0, -Margin, 0);
}

ZAppInfoArea::TextFit ZAppInfoArea::fitTexts(const QList<Entry>& entries, const QFont& font,
                                             const QRect& rect)
{
    const int width = contentRect(rect).width();
    // QFontInfo gives pixels even for a font set in points, where QFont::pixelSize is -1.
    const int natural = QFontInfo(font).pixelSize();
    // A font already below the limit keeps its size, and the loop then runs just once.
    const int smallest = qMin(natural, SmallestPixelSize);
    QFont sized = font;
    int size = natural;
    int overflow = 0;
    QList<int> widths;
    for (;; --size) {
        sized.setPixelSize(size);
        widths = entryWidths(entries, sized);
        overflow = rowWidth(entries, widths) - width;
        // From 14 pixels the sizes tried are 14, 13, 12 and 11; a row of 250 at 11 in a width of
        // 228 leaves an overflow of 22.
        if (overflow <= 0 || size == smallest)
            break;
    }
    return {size, qMax(0, overflow), 0, widths};
}

// A new row starts again at its beginning; a row that fits stops any scroll.
void ZAppInfoArea::refit()
{
    // A hidden bar is not measured: its zero overflow stops the ticker, and showEvent does the
    // fitting later.
    fit = isVisible() ? fitTexts(areas.value(1), font(), rect())
                      : TextFit{QFontInfo(font()).pixelSize(), 0, 0, {}};
    if (fit.overflow > 0)
        ticker->start(ScrollHoldMs);
    else
        ticker->stop();
    update();
}

void ZAppInfoArea::scrollStep()
{
    // The first tick ends the long hold set by refit; from here on the short step applies.
    ticker->setInterval(ScrollStepMs);
    ++fit.offset;
    // At this offset the row's end meets the right edge of the content, and it rests there until
    // the next refit.
    if (fit.offset >= fit.overflow)
        ticker->stop();
    update(contentRect(rect()));
}

void ZAppInfoArea::paintBar(QPainter& painter, const QRect& rect, const QList<Entry>& entries,
                            const TextFit& fit)
{
    QLinearGradient shade(rect.topLeft(), rect.bottomLeft());
    shade.setColorAt(0, QColor(0x3a, 0x40, 0x48));
    shade.setColorAt(1, QColor(0x16, 0x18, 0x1c));
    painter.fillRect(rect, shade);
    painter.setPen(QColor(0xf2, 0xf4, 0xf7));
    QFont font = painter.font();
    font.setPixelSize(fit.pixelSize);
    painter.setFont(font);

    const QRect content = contentRect(rect);
    painter.setClipRect(content);
    int x = content.left();
    bool moving = false;
    for (qsizetype at = 0; at < entries.size(); ++at) {
        const Entry& entry = entries[at];
        if (entry.isIcon && entry.icon.isNull())
            continue;
        // The icons before the first text stay; the rest moves under them.
        if (!entry.isIcon && fit.offset > 0 && !moving) {
            moving = true;
            // With one 18-pixel icon, x is 6 + 18 + 4 = 28 and the clip starts there; at offset 10
            // the text is drawn from 18, its first 10 pixels hidden.
            painter.setClipRect(content.adjusted(x - content.left(), 0, 0, 0));
            x -= fit.offset;
        }
        if (entry.isIcon) {
            const QPixmap icon = barIcon(entry.icon);
            const QSize size = icon.deviceIndependentSize().toSize();
            painter.drawPixmap(x, rect.top() + (rect.height() - size.height()) / 2, icon);
            x += size.width() + Gap;
        } else {
            // As measured when the row was fitted: a text is shaped once more to paint, not twice.
            const int width = fit.widths.value(at);
            painter.drawText(QRect(x, rect.top(), width, rect.height()),
                             Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, entry.text);
            x += width + Gap;
        }
    }
}
