// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPair>
#include <QString>

class QPixmap;
class ZMainWidget;
class ZOptionsMenu;

/// The state of the top screen as one line of JSON, for the remote control:
/// its keys in a fixed order, and each icon named by the file under the
/// program directory that holds the same picture. Written in one pass, in
/// time linear in what the screen shows.
class ZScreenDump {
public:
    /// progDir: where icon files are looked up (res/img/*.png, then *.png).
    explicit ZScreenDump(const QString& progDir);

    /// The top screen's state; "{}" when no screen is shown.
    QByteArray dump();

    /// The menu of the screen's left soft key, or null: the dump's "menu",
    /// and where keys go while it is open.
    static ZOptionsMenu* leftMenu(const ZMainWidget* screen);

private:
    // The icon file's name relative to the program directory, "?" when none matches.
    const QString& iconName(const QPixmap& pixmap);

    QString progDir;
    QHash<qint64, QString> iconNames;
    QList<QPair<QString, QImage>> iconFiles;
    bool iconFilesLoaded = false;
};
