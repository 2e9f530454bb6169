// SPDX-License-Identifier: GPL-2.0-or-later
#include "ZTypedLine.h"

#include <QKeyEvent>
#include <QPainter>

#include <algorithm>

// Turns key presses into one line of text. keyPressEvent() sorts each key into a digit for
// multi-tap, a change of alphabet, a deletion or plain text, and hands the rest to the subclass.
// Edits by key end in setTyped(), which stores the text, then calls typedChanged() and repaints.
// While a tap is open it stands for the last character of the text, so other edits commit it
// first.
static constexpr int Padding = 3;

ZTypedLine::ZTypedLine(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    hide();
    // A commit can come without a change of text, and the underline of the open character must
    // then go.
    connect(&multiTap, &ZMultiTap::committed, this, qOverload<>(&QWidget::update));
}

void ZTypedLine::start(const QString& text)
{
    typed = text;
    multiTap.setAlphabet(interfaceLetters);
    show();
    // The field must be shown first, as a hidden widget does not take the focus at once.
    setFocus();
    update();
}

void ZTypedLine::stop()
{
    // A tap left open could replace a character of the next text.
    multiTap.commit();
    typed.clear();
    hide();
}

void ZTypedLine::setAlphabet(ZMultiTap::Alphabet alphabet)
{
    interfaceLetters = alphabet;
    multiTap.setAlphabet(alphabet);
}

void ZTypedLine::nextAlphabet()
{
    // A Russian phone reaches Latin names, and any phone digits alone.
    const ZMultiTap::Alphabet otherLetters =
        interfaceLetters == ZMultiTap::Cyrillic ? ZMultiTap::Latin : ZMultiTap::Cyrillic;
    const ZMultiTap::Alphabet now = multiTap.alphabet();
    // With Latin as the interface's letters the turn is Latin, Cyrillic, Digits, Latin.
    multiTap.setAlphabet(now == interfaceLetters ? otherLetters
                         : now == otherLetters   ? ZMultiTap::Digits
                                                 : interfaceLetters);
    update();
}

QSize ZTypedLine::sizeHint() const
{
    // The last 2 is the frame, a pixel above and below: a font 14 high gives 14 + 6 + 2 = 22.
    return QSize(QWidget::sizeHint().width(), fontMetrics().height() + 2 * Padding + 2);
}

void ZTypedLine::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    // Only a digit's key code counts as a tap; a digit that comes as mere text is typed below as
    // it is.
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        type(key - Qt::Key_0);
        return;
    }
    if (key == Qt::Key_NumberSign || event->text() == QLatin1String("#")) {
        nextAlphabet();
        return;
    }
    if (key == Qt::Key_F3 || key == Qt::Key_Backspace) {
        back();
        return;
    }
    const QString text = event->text();
    // Halves of a surrogate pair are not printable by themselves, so they are let through
    // explicitly.
    const bool printable = !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) {
        return c.isPrint() || c.isSurrogate();
    });
    if (!printable) {
        otherKey(event);
        return;
    }
    multiTap.commit();
    setTyped(typed + text);
}

void ZTypedLine::type(int digit)
{
    const ZMultiTap::Tap tap = multiTap.press(digit);
    // Pressing 4 twice in Latin gives "g", then "h" in its place.
    setTyped((tap.replaces ? typed.chopped(1) : typed) + tap.character);
}

void ZTypedLine::back()
{
    multiTap.commit();
    if (typed.isEmpty()) {
        backOnEmpty();
        return;
    }
    // A character outside the BMP goes as a whole.
    const qsizetype last = typed.size() >= 2 && typed.back().isLowSurrogate() ? 2 : 1;
    // Deleting the last character leaves the field open; only the next back reaches backOnEmpty().
    setTyped(typed.chopped(last));
}

void ZTypedLine::setTyped(const QString& text)
{
    typed = text;
    typedChanged();
    update();
}

void ZTypedLine::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPalette& colours = palette();
    painter.fillRect(rect(), colours.color(QPalette::Base));
    painter.setPen(colours.color(QPalette::Mid));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));

    QRect box = rect().adjusted(Padding + 1, Padding, -Padding - 1, -Padding);
    const QFontMetrics metrics = fontMetrics();
    // What the digit keys type, at the right end in the quiet colour.
    const QString alphabetName = ZMultiTap::name(multiTap.alphabet());
    painter.setPen(colours.color(QPalette::Mid));
    painter.drawText(box, Qt::AlignRight | Qt::AlignVCenter, alphabetName);
    box.setRight(box.right() - metrics.horizontalAdvance(alphabetName) - 2 * Padding);
    // The end of a long text shows, where typing goes on.
    int first = 0;
    // Characters drop from the left until the rest fits, with 2 pixels kept for the cursor line.
    while (first < typed.size() && metrics.horizontalAdvance(typed.mid(first)) > box.width() - 2)
        ++first;
    const QString shown = typed.mid(first);
    painter.setPen(colours.color(QPalette::Text));
    const int baseline = box.top() + (box.height() + metrics.ascent() - metrics.descent()) / 2;
    painter.drawText(box.left(), baseline, shown);
    const int end = box.left() + metrics.horizontalAdvance(shown);
    if (multiTap.isOpen() && !shown.isEmpty()) {
        // The character that the key's next press changes is underlined.
        const int width = metrics.horizontalAdvance(shown.right(1));
        painter.drawLine(end - width, baseline + 2, end, baseline + 2);
    }
    painter.drawLine(end + 1, box.top(), end + 1, box.bottom());
}
