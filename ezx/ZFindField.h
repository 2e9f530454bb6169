// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "ZMultiTap.h"

#include <QWidget>

class ZListBox;

/// A one-line find field above a list: what is typed into it filters the list
/// as it is typed (ZListBox::setFilter). While open it takes the screen's
/// keys: the digit keys type by multi-tap (ZMultiTap), other typed characters
/// go in as they are, up, down and select go to the list, and back deletes
/// the last character; back on an empty field closes it and shows the whole
/// list again, highlighted where it was when the field opened. The key "#"
/// changes what the digit keys type, in turn: the interface's letters, the
/// other letters, digits alone; the field shows which at its right end. The
/// soft keys stay the screen's. Hidden until opened; a list that is cleared
/// closes it.
class ZFindField : public QWidget {
    Q_OBJECT
public:
    /// Filters list, which must outlive the field.
    ZFindField(ZListBox* list, QWidget* parent);

    /// Shows the field, empty, with the keys and the interface's letters;
    /// the first keptRows rows of the list stay shown whatever is typed. No
    /// effect while open.
    void open(int keptRows = 0);
    bool isOpen() const { return !isHidden(); }
    /// What has been typed, the character that multi-tap may still change included.
    QString text() const { return typed; }
    /// The letters of the digit keys when the field opens: the interface's.
    void setAlphabet(ZMultiTap::Alphabet alphabet);
    /// What the digit keys type now.
    ZMultiTap::Alphabet alphabet() const { return multiTap.alphabet(); }

    QSize sizeHint() const override;

signals:
    /// The field was closed: by back on an empty field, or a cleared list.
    void closed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setTyped(const QString& text);
    void type(int digit);
    void nextAlphabet();
    void back();
    // Hides the field and gives the keys back to the list.
    void shut();

    ZListBox* listBox;
    ZMultiTap multiTap;
    ZMultiTap::Alphabet interfaceLetters = ZMultiTap::Latin;
    QString typed;
    int kept = 0;
    int highlightBefore = -1;
};
