// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "ZMultiTap.h"

#include <QWidget>

/// A one-line field the keys type into: the digit keys by multi-tap
/// (ZMultiTap), other typed characters as they are, and back deletes the last
/// character. The key "#" changes what the digit keys type, in turn: the
/// interface's letters, the other letters, digits alone; the field shows
/// which at its right end. What else a key does, and back on an empty
/// field, is the kind of field's own. Hidden until started.
class ZTypedLine : public QWidget {
    Q_OBJECT
public:
    explicit ZTypedLine(QWidget* parent);

    bool isOpen() const { return !isHidden(); }
    /// What has been typed, the character that multi-tap may still change included.
    QString text() const { return typed; }
    /// The letters of the digit keys when the field starts: the interface's.
    void setAlphabet(ZMultiTap::Alphabet alphabet);
    /// What the digit keys type now.
    ZMultiTap::Alphabet alphabet() const { return multiTap.alphabet(); }

    QSize sizeHint() const override;

protected:
    /// Shows the field holding text (with no typedChanged()), with the keys
    /// and the interface's letters.
    void start(const QString& text);
    /// Hides the field, the typed text cleared (with no typedChanged()).
    void stop();
    /// The typed text changed.
    virtual void typedChanged() {}
    /// Back on an empty field.
    virtual void backOnEmpty() = 0;
    /// A key the field does not type with: ignored, it is the screen's.
    virtual void otherKey(QKeyEvent* event) = 0;

    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

    ZMultiTap multiTap;

private:
    void setTyped(const QString& text);
    void type(int digit);
    void nextAlphabet();
    void back();

    ZMultiTap::Alphabet interfaceLetters = ZMultiTap::Latin;
    QString typed;
};
