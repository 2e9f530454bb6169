// SPDX-License-Identifier: GPL-2.0-or-later
#include "richTextLabel.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QStyleOption>
#include <QTextOption>
#include <QtMath>

RichTextLabel::RichTextLabel(QWidget* parent) : QLabel(parent)
{
    // QLabel's own document would be filled and laid out by any event it
    // handles, and by setText when the text is rich: QLabel keeps it as plain
    // text, which it only stores, and this label lays it out as rich text.
    setTextInteractionFlags(Qt::NoTextInteraction);
    setTextFormat(Qt::PlainText);
    document.setUndoRedoEnabled(false);
    document.setDocumentMargin(0);
}

const QTextDocument& RichTextLabel::laidOut(int textWidth) const
{
    const QString shown = text();
    const QFont shownFont = font();
    const Qt::Alignment shownAlignment = alignment();
    if (!laid || shown != laidText || shownFont != laidFont || shownAlignment != laidAlignment ||
        wordWrap() != laidWrap) {
        // Emptied first, so that only the new text is laid out, once, at its width.
        document.clear();
        document.setDefaultFont(shownFont);
        QTextOption option = document.defaultTextOption();
        option.setAlignment(shownAlignment);
        option.setWrapMode(wordWrap() ? QTextOption::WordWrap : QTextOption::ManualWrap);
        document.setDefaultTextOption(option);
        document.setTextWidth(textWidth);
        document.setHtml(shown);
        laidText = shown;
        laidFont = shownFont;
        laidAlignment = shownAlignment;
        laidWrap = wordWrap();
        laid = true;
    } else if (document.textWidth() != textWidth) {
        document.setTextWidth(textWidth);
    }
    return document;
}

int RichTextLabel::textWidth(int width) const
{
    const QMargins around = contentsMargins();
    return qMax(width - 2 * margin() - around.left() - around.right(), 0);
}

int RichTextLabel::heightForWidth(int width) const
{
    // As QLabel: never narrower than the label may be, never below its least height.
    const int wide = qMax(width, minimumWidth());
    const QMargins around = contentsMargins();
    const int high = qCeil(laidOut(textWidth(wide)).size().height()) + 2 * margin() + around.top() +
                     around.bottom();
    return qMax(high, minimumHeight());
}

QSize RichTextLabel::sizeHint() const
{
    return QSize(width(), heightForWidth(width()));
}

QSize RichTextLabel::minimumSizeHint() const
{
    return sizeHint();
}

void RichTextLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    drawFrame(&painter);
    const QRect box =
        contentsRect().marginsRemoved(QMargins(margin(), margin(), margin(), margin()));
    const QTextDocument& page = laidOut(box.width());
    // The text's top, as QLabel places it in the box for its vertical alignment.
    const qreal textHeight = page.documentLayout()->documentSize().height();
    qreal top = 0;
    if (alignment() & Qt::AlignVCenter)
        top = qMax((box.height() - textHeight) / 2, qreal(0));
    else if (alignment() & Qt::AlignBottom)
        top = qMax(box.height() - textHeight, qreal(0));
    const QRect placed = QRectF(box.x(), box.y() + top, box.width(), box.height()).toAlignedRect();

    QStyleOption option;
    option.initFrom(this);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = option.palette;
    if (foregroundRole() != QPalette::Text && isEnabled())
        context.palette.setColor(QPalette::Text, context.palette.color(foregroundRole()));
    painter.translate(placed.topLeft());
    painter.setClipRect(QRect(QPoint(0, 0), placed.size()));
    page.documentLayout()->draw(&painter, context);
}
