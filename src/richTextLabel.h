// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QFont>
#include <QLabel>
#include <QTextDocument>

/// A label of word-wrapped rich text, set as on any QLabel (setFont,
/// setText, setAlignment, setMargin), that lays its text out once for each
/// text, font, alignment and width: QLabel lays its document out again for
/// every size it is asked about, and each time for the width it had before.
/// It draws as QLabel does a rich text; its text is always rich text (the
/// text format set on it is not used) and takes no mouse or keyboard
/// interaction.
class RichTextLabel : public QLabel {
    Q_OBJECT
public:
    explicit RichTextLabel(QWidget* parent);

    int heightForWidth(int width) const override;
    /// Both hints are the size at the label's own width.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    /// The document of the current text laid out textWidth wide.
    const QTextDocument& laidOut(int textWidth) const;
    /// The width the text has within a label width wide.
    int textWidth(int width) const;

    mutable QTextDocument document;
    mutable QString laidText;
    mutable QFont laidFont;
    mutable Qt::Alignment laidAlignment;
    mutable bool laidWrap = false;
    mutable bool laid = false;
};
