// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "ZKbMainWidget.h"

class QEventLoop;
class QFont;
class QLabel;
class QScrollArea;
class ZOptionsMenu;
class ZSoftKey;
class ServerSession;
class sWidget;

// The info screen: the program's header above a scrolling rich-text page,
// shown for reading (the about page) or to ask whether to install a package.
class iWidget : public ZKbMainWidget {
    Q_OBJECT
public:
    explicit iWidget(ServerSession& session);

    /// Shows the page for reading; returns at once.
    void Show();
    /// Shows the page as a package page and waits for the answer: true for
    /// "Ok", false for Cancel. count screenshots lie below infoPath's directory.
    bool Show(int count, QString infoPath);

    /// The phone's light "TessardFont" at size, the default family where it
    /// is not installed; the phone's font sizes are pixels of its screen, so
    /// they are kept as pixel sizes here.
    static QFont pageFont(int size);
    /// The menu's favourite entries with their texts, offered on the package
    /// pages that follow as favourite says (added: Remove, else Add).
    void setFavouriteTexts(const QString& add, const QString& remove);
    void setFavourite(bool favourite);
    /// The menu's Remove entry with its text (only where removal is set up),
    /// enabled on the package pages that follow as removable says.
    void setRemoveText(const QString& remove);
    void setRemovable(bool removable);
    /// Whether the last package page was left by Remove (its answer Cancel).
    bool removeAsked() const { return removeChosen; }

    // Callers set its font, text and alignment before a Show.
    QLabel* pageLabel;

signals:
    /// A package page is up: Show(count, infoPath) waits for its answer now.
    void pageShown();
    /// The viewer of the page's screenshots drew one.
    void screenshotShown();
    /// Add to favourites (added true) or Remove from favourites was chosen.
    void favouriteChosen(bool added);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private slots:
    void ok();
    void screens();
    void cancel();
    void addFavourite();
    void removeFavourite();
    void chooseRemove();

private:
    void fitPage();
    void answerWith(int value);

    int answer = -1;
    bool removeChosen = false;
    bool headerFitted = false;
    int shotCount = 0;
    QString shotDir;
    sWidget* viewer;
    ZOptionsMenu* optionsMenu;
    QLabel* headerLabel;
    QScrollArea* scrollView;
    ZSoftKey* softKey;
    QEventLoop* waiting = nullptr;
};
