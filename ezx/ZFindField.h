// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "ZTypedLine.h"

class ZListBox;

/// A one-line find field above a list: what is typed into it filters the list
/// as it is typed (ZListBox::setFilter). While open it takes the screen's
/// keys as a typed line does (ZTypedLine); up, down and select go to the
/// list, and back on an empty field closes it and shows the whole list
/// again, highlighted where it was when the field opened. The soft keys
/// stay the screen's. A list that is cleared closes it.
class ZFindField : public ZTypedLine {
    Q_OBJECT
public:
    /// Filters list, which must outlive the field.
    ZFindField(ZListBox* list, QWidget* parent);

    /// Shows the field, empty, with the keys and the interface's letters;
    /// the first keptRows rows of the list stay shown whatever is typed. No
    /// effect while open.
    void open(int keptRows = 0);

signals:
    /// The field was closed: by back on an empty field, or a cleared list.
    void closed();

protected:
    void typedChanged() override;
    void backOnEmpty() override;
    void otherKey(QKeyEvent* event) override;

private:
    // Hides the field and gives the keys back to the list.
    void shut();

    ZListBox* listBox;
    int kept = 0;
    int highlightBefore = -1;
};
