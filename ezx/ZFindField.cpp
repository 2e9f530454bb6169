// SPDX-License-Identifier: GPL-2.0-or-later
#include "ZFindField.h"

#include "ZListBox.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPainter>

#include <algorithm>

static constexpr int Padding = 3;

ZFindField::ZFindField(ZListBox* list, QWidget* parent) : QWidget(parent), listBox(list)
{
    setObjectName(QStringLiteral("findField"));
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    hide();
    connect(&multiTap, &ZMultiTap::committed, this, qOverload<>(&QWidget::update));
    // A new listing has nothing of what was typed for.
    connect(listBox, &ZListBox::cleared, this, [this] {
        if (isOpen())
            shut();
    });
}

void ZFindField::open(int keptRows)
{
    if (isOpen())
        return;
    kept = keptRows;
    highlightBefore = listBox->currentItem();
    typed.clear();
    multiTap.setAlphabet(interfaceLetters);
    show();
    setFocus();
}

void ZFindField::setAlphabet(ZMultiTap::Alphabet alphabet)
{
    interfaceLetters = alphabet;
    multiTap.setAlphabet(alphabet);
}

void ZFindField::nextAlphabet()
{
    // A Russian phone reaches Latin names, and any phone digits alone.
    const ZMultiTap::Alphabet otherLetters =
        interfaceLetters == ZMultiTap::Cyrillic ? ZMultiTap::Latin : ZMultiTap::Cyrillic;
    const ZMultiTap::Alphabet now = multiTap.alphabet();
    multiTap.setAlphabet(now == interfaceLetters ? otherLetters
                         : now == otherLetters   ? ZMultiTap::Digits
                                                 : interfaceLetters);
    update();
}

QSize ZFindField::sizeHint() const
{
    return QSize(QWidget::sizeHint().width(), fontMetrics().height() + 2 * Padding + 2);
}

void ZFindField::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        type(key - Qt::Key_0);
        return;
    }
    if (key == Qt::Key_NumberSign || event->text() == QLatin1String("#")) {
        nextAlphabet();
        return;
    }
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        multiTap.commit();
        update();
        // Select may open another listing, which closes the field.
        QCoreApplication::sendEvent(listBox, event);
        return;
    case Qt::Key_F3:
    case Qt::Key_Backspace:
        back();
        return;
    default:
        break;
    }
    const QString text = event->text();
    const bool printable = !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) {
        return c.isPrint() || c.isSurrogate();
    });
    if (!printable) {
        // The soft keys and the rest are the screen's.
        event->ignore();
        return;
    }
    multiTap.commit();
    setTyped(typed + text);
}

void ZFindField::type(int digit)
{
    const ZMultiTap::Tap tap = multiTap.press(digit);
    setTyped((tap.replaces ? typed.chopped(1) : typed) + tap.character);
}

void ZFindField::back()
{
    multiTap.commit();
    if (typed.isEmpty()) {
        shut();
        listBox->setCurrentItem(highlightBefore);
        return;
    }
    // A character outside the BMP goes as a whole.
    const qsizetype last = typed.size() >= 2 && typed.back().isLowSurrogate() ? 2 : 1;
    setTyped(typed.chopped(last));
}

void ZFindField::setTyped(const QString& text)
{
    typed = text;
    listBox->setFilter(typed, kept);
    update();
}

void ZFindField::shut()
{
    multiTap.commit();
    typed.clear();
    listBox->setFilter(QString());
    // Not hasFocus(), which is false while the window is not active: the
    // field would stay its screen's focus widget, hidden, and take the keys.
    const bool hadFocus = window()->focusWidget() == this;
    hide();
    if (hadFocus)
        listBox->setFocus();
    emit closed();
}

void ZFindField::paintEvent(QPaintEvent*)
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
    int start = 0;
    while (start < typed.size() && metrics.horizontalAdvance(typed.mid(start)) > box.width() - 2)
        ++start;
    const QString shown = typed.mid(start);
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
