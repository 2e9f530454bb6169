// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "ZSkinService.h"

#include <QMap>
#include <QPixmap>
#include <QWidget>

class QPainter;

/// The title-bar info area: numbered areas, each a row of icon and text
/// entries shown in the order appended.
class ZAppInfoArea : public QWidget {
    Q_OBJECT
public:
    struct Entry {
        bool isIcon = false;
        QPixmap icon;
        QString text;
        QString id;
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

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The default title bar of a screen shares this look.
    friend class ZTitleBar;
    static void paintBar(QPainter& painter, const QRect& rect, const QList<Entry>& entries);

    QMap<int, QList<Entry>> areas;
};
