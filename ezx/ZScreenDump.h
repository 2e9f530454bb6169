// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

class QPixmap;
class ZAppInfoArea;
class ZTypedLine;
class ZJsonLine;
class ZListBox;
class ZMainWidget;
class ZOptionsMenu;
class ZSoftKey;

/// The state of the top screen as one line of JSON, for the remote control:
/// its keys in a fixed order, and each icon named by the file under the
/// program directory that holds the same picture. Written in one pass, in
/// time linear in what the screen shows.
class ZScreenDump {
public:
    /// progDir: where icon files are looked up (res/img/*.png, then *.png).
    explicit ZScreenDump(const QString& progDir);

    /// The progress of the work that keeps the application busy: bytes
    /// received and the total, -1 when unknown.
    struct Progress {
        qint64 received = -1;
        qint64 total = -1;
    };

    /// The top screen's state; "{}" when no screen is shown. progress is given
    /// while the application is busy.
    QByteArray dump(const std::optional<Progress>& progress = std::nullopt);

    /// The menu of the screen's left soft key, or null: the dump's "menu",
    /// and where keys go while it is open.
    static ZOptionsMenu* leftMenu(const ZMainWidget* screen);

private:
    // One writer for each kind of widget a screen shows, in the dump's order.
    void writeInfoArea(ZJsonLine& json, const ZAppInfoArea& infoArea);
    void writeList(ZJsonLine& json, const ZListBox& listBox);
    static void writeSoftKeys(ZJsonLine& json, const ZSoftKey& softKey);
    static void writeMenu(ZJsonLine& json, const ZOptionsMenu& menu);
    static void writeLabels(ZJsonLine& json, const ZMainWidget& screen);
    static void writeProgress(ZJsonLine& json, const Progress& progress);
    /// A find field or text entry under key: open, its text and its alphabet.
    static void writeTypedLine(ZJsonLine& json, const char* key, const ZTypedLine& line);
    // The icon's file name, or null for no picture.
    void writeIcon(ZJsonLine& json, const QPixmap& pixmap);
    // The icon file's name relative to the program directory, "?" when none matches.
    const QString& iconName(const QPixmap& pixmap);

    QString progDir;
    QHash<qint64, QString> iconNames;
    QList<QPair<QString, QImage>> iconFiles;
    bool iconFilesLoaded = false;
};
