// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QObject>
#include <QString>

class QTimer;
class ZAppInfoArea;
class ZKbMainWidget;

/// The main window's title bar, area 1 of its info area: a notice, or the
/// path of what the window shows (a folder's cut to fit, after the signed
/// mark) with a hidden download's progress after it.
class TitleBar : public QObject {
    Q_OBJECT
public:
    /// Becomes window's title bar widget.
    explicit TitleBar(ZKbMainWidget& window);

    /// The path shown next: a title, as it stands.
    void setPath(const QString& text);
    /// The path shown next: a folder's, cut to the area's width when shown.
    void setFolderPath(const QString& path);
    /// Shows the path, after the signed mark when signedMark, and queueText
    /// (a hidden download's progress) after it, or in its place where both
    /// do not fit.
    void showPath(bool signedMark, const QString& queueText);
    /// Shows icon (none when empty) and text in place of the path for ms
    /// (0: until the next notice); then noticeOver().
    void showNotice(const QString& text, const QString& icon, int ms);

    /// Whether the path shows, not a notice.
    bool pathShown() const { return showsPath; }
    /// The hidden download's progress the path shows.
    const QString& queueText() const { return shownQueueText; }

signals:
    /// A notice's time is over: the path is to be shown again.
    void noticeOver();

private:
    /// The width area 1 gives its text.
    int areaWidth() const;

    ZKbMainWidget& window;
    ZAppInfoArea* area;
    // The one pending return of the path: a newer notice restarts it.
    QTimer* noticeTimer;
    QString pathText;
    bool cutToFit = false;
    bool showsPath = false;
    QString shownQueueText;
};
