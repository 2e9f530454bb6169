// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "ZKbMainWidget.h"

#include <QPixmap>

class QTimer;
enum class FetchOutcome;
class ServerSession;
class ZAppInfoArea;

// The full-screen screenshot viewer: one screenshot at a time, paged with
// left and right, with a bar of icons and an "n/count" counter. A fetch the
// user cancels closes it once its notice has shown over it.
class sWidget : public ZKbMainWidget {
    Q_OBJECT
public:
    /// A viewer fetching screenshots through shotSession.
    explicit sWidget(ServerSession& shotSession);

    /// Opens the viewer on the first of count screenshots of the package
    /// whose directory (relative to the cache and the server) is dir.
    void Show(int count, QString dir);

    /// Where a screenshot of top-left size lands: centred, never scaled.
    static QPoint placement(const QSize& size);
    /// The index after (step 1) or before (step -1) index, wrapping around.
    static int pageIndex(int index, int count, int step);

signals:
    /// A screenshot (or the frame of one that failed) is drawn.
    void shown();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private slots:
    void draw();

private:
    void redrawSoon();
    /// Draws the screenshot at local, fetched now or cached, as its fetch ended.
    void drawShot(const QString& local, bool fetchedNow, FetchOutcome fetched);

    ServerSession& session;
    ZAppInfoArea* noticeArea;
    QTimer* noticeTimer; // closes the viewer when the notice's time is up
    QPixmap shot;
    QString shotFile; // where shot was loaded from
    QString shotDir;  // the package directory, ending with "/"
    int shotCount = 0;
    int shotIndex = 0;
    int drawnIndex = 0; // the one shot shows, which the counter names
    bool barVisible = true;
};
