// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "ZSkinService.h"

#include <QMap>
#include <QPixmap>
#include <QWidget>

class QPainter;
class QTimer;

/// The title-bar info area: numbered areas, each a row of icon and text
/// entries shown in the order appended. Texts too wide for the area are never
/// cut: they are painted smaller, down to a floor, and beyond it scroll once,
/// slowly, until their end shows.
class ZAppInfoArea : public QWidget {
    Q_OBJECT
public:
    struct Entry {
        bool isIcon = false;
        QPixmap icon;
        QString text;
        QString id;
    };
    /// How area 1's texts are painted: the font's pixel size, how many pixels
    /// of the row do not fit even at the smallest size (0: it all shows), how
    /// far the texts have scrolled to the left so far, and each entry's width
    /// at that size.
    struct TextFit {
        int pixelSize = 0;
        int overflow = 0;
        int offset = 0;
        QList<int> widths;
    };

    ZAppInfoArea(QWidget* parent, const char* name, unsigned int flags,
                 ZSkinService::WidgetClsID clsId);

    void removeArea(int area);
    void appendIcon(int area, const QPixmap& pixmap, const QString& id);
    void appendText(int area, const QString& text, const QString& id);
    /// The width in pixels available to area's text, 0 while the area is not laid
    /// out; the stand-in shows area 1 only, so other areas have none.
    int getWidth(int area) const;
    QList<Entry> entries(int area) const { return areas.value(area); }
    /// How area 1's texts are fitted right now.
    TextFit textFit() const { return fit; }
    /// True while area 1's texts are moving; nothing runs otherwise.
    bool isScrolling() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The default title bar of a screen shares this look.
    friend class ZTitleBar;
    static QRect contentRect(const QRect& rect);
    static TextFit fitTexts(const QList<Entry>& entries, const QFont& font, const QRect& rect);
    static void paintBar(QPainter& painter, const QRect& rect, const QList<Entry>& entries,
                         const TextFit& fit);
    void refit();
    void scrollStep();

    QMap<int, QList<Entry>> areas;
    TextFit fit;
    QTimer* ticker;
};
