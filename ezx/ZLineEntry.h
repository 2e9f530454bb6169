// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "ZTypedLine.h"

#include <QPointer>

/// A one-line text entry, typed into as a typed line is (ZTypedLine), key 1
/// carrying a URL's characters where it is for one. Select takes what is
/// typed, as does the screen's Ok; back on an empty entry leaves it. The
/// soft keys are the screen's.
class ZLineEntry : public ZTypedLine {
    Q_OBJECT
public:
    explicit ZLineEntry(QWidget* parent);

    /// Shows the entry holding text, with the keys; url: key 1 carries what
    /// a URL needs (ZMultiTap::urlKeyCharacters()).
    void open(const QString& text, bool url);
    /// Hides the entry; the keys go back to the screen's focus before.
    void shut();

signals:
    /// Select was pressed.
    void taken();
    /// Back was pressed on the empty entry.
    void left();

protected:
    void backOnEmpty() override;
    void otherKey(QKeyEvent* event) override;

private:
    QPointer<QWidget> focusBefore;
};
