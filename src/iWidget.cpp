// SPDX-License-Identifier: GPL-2.0-or-later
#include "iWidget.h"

#include "QDaemonApp.h"
#include "ZOptionsMenu.h"
#include "ZSoftKey.h"
#include "engine/globals.h"
#include "engine/textHelpers.h"
#include "menuEntries.h"
#include "richTextLabel.h"
#include "sWidget.h"

#include <QEventLoop>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QUrl>
#include <QVBoxLayout>

// The icon as a file URL in a quoted attribute: a directory holding blanks,
// quotes, "#", "?" or "%" still names the file and cannot end the tag.
static QString iconSource(const QString& programDir)
{
    const QUrl icon = QUrl::fromLocalFile(programDir + QStringLiteral("Bundor.png"));
    return QLatin1Char('"') + icon.toString(QUrl::FullyEncoded).toHtmlEscaped() + QLatin1Char('"');
}

static QString headerText(const QString& programDir)
{
    return QStringLiteral("<table width=\"240\" border=\"0\" cellspacing=\"0\" cellpadding=\"10\" "
                          "bgcolor=\"#000000\"><tr><td align=\"center\">") +
           QStringLiteral("<img src=") + iconSource(programDir) +
           QStringLiteral(" width=\"48\" height=\"48\">") +
           QStringLiteral("</td><td width=\"175\" align=\"left\" >") +
           QStringLiteral("<font size=\"3\" color=\"#eeeeee\"><b>Bundor ") +
           QStringLiteral(BUNDOR_VERSION) +
           QStringLiteral("</b></font><br><font size=\"2\" color=\"#eeeeee\">") +
           QStringLiteral("by the Bundor team") + QStringLiteral("</font>") +
           QStringLiteral("</td></tr></table>");
}

iWidget::iWidget(ServerSession& session)
    : ZKbMainWidget(ZHeader::MAINDISPLAY_HEADER, nullptr, "ZMainWidget", 3)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    fullScreenModeChanged(true);
    resize(240, 320);
    installEventFilter(this);
    const QFont font = pageFont(19);
    setFont(font);

    headerLabel = new RichTextLabel(this);
    headerLabel->setObjectName(QStringLiteral("headerLabel"));
    headerLabel->setFixedWidth(240);
    headerLabel->setWordWrap(true);
    headerLabel->setText(headerText(prog_dir));

    pageLabel = new RichTextLabel(this);
    pageLabel->setObjectName(QStringLiteral("pageLabel"));
    pageLabel->setFixedWidth(240);
    pageLabel->setFont(font);
    pageLabel->setMargin(10);
    pageLabel->setWordWrap(true);

    scrollView = new QScrollArea(this);
    scrollView->setObjectName(QStringLiteral("ScrollView"));
    scrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollView->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scrollView->setFixedWidth(240);
    scrollView->setFrameStyle(0);
    // Up and Down reach the window, which scrolls by its own steps.
    scrollView->setFocusPolicy(Qt::NoFocus);

    getVBoxLayout()->addWidget(headerLabel, 0, Qt::Alignment());
    getVBoxLayout()->addWidget(scrollView, 0, Qt::Alignment());

    softKey = getSoftKey(true);
    viewer = new sWidget(session);
    connect(viewer, &sWidget::shown, this, &iWidget::screenshotShown);

    QRect noRect(0, 0, -1, -1);
    optionsMenu = new ZOptionsMenu(noRect, nullptr, nullptr, 0, ZSkinService::clsZOptionsMenu);
    optionsMenu->insertItem(lang_screens, nullptr, nullptr, true, PageMenu::Screenshots, 0);
    optionsMenu->insertItem(lang_cancel, nullptr, nullptr, true, PageMenu::Cancel, 1);
    optionsMenu->connectItem(PageMenu::Screenshots, this, SLOT(screens()));
    optionsMenu->connectItem(PageMenu::Cancel, this, SLOT(cancel()));
}

void iWidget::setFavouriteTexts(const QString& add, const QString& remove)
{
    optionsMenu->insertItem(add, nullptr, nullptr, true, PageMenu::AddFavourite, 2);
    optionsMenu->insertItem(remove, nullptr, nullptr, true, PageMenu::RemoveFavourite, 3);
    optionsMenu->connectItem(PageMenu::AddFavourite, this, SLOT(addFavourite()));
    optionsMenu->connectItem(PageMenu::RemoveFavourite, this, SLOT(removeFavourite()));
}

void iWidget::setFavourite(bool favourite)
{
    optionsMenu->setItemEnabled(PageMenu::AddFavourite, !favourite);
    optionsMenu->setItemEnabled(PageMenu::RemoveFavourite, favourite);
}

void iWidget::setRemoveText(const QString& remove)
{
    optionsMenu->insertItem(remove, nullptr, nullptr, true, PageMenu::Remove, 4);
    optionsMenu->connectItem(PageMenu::Remove, this, SLOT(chooseRemove()));
}

void iWidget::setRemovable(bool removable)
{
    optionsMenu->setItemEnabled(PageMenu::Remove, removable);
}

void iWidget::chooseRemove()
{
    removeChosen = true;
    answerWith(0);
}

void iWidget::addFavourite()
{
    setFavourite(true);
    emit favouriteChosen(true);
}

void iWidget::removeFavourite()
{
    setFavourite(false);
    emit favouriteChosen(false);
}

QFont iWidget::pageFont(int size)
{
    // Looked for once: a family that is not there costs a fallback search
    // through every font for each size and style asked for.
    static const bool present = QFontDatabase::hasFamily(QStringLiteral("TessardFont"));
    QFont font = present ? QFont(QStringLiteral("TessardFont")) : QFont();
    font.setPixelSize(size);
    font.setWeight(QFont::Light);
    font.setItalic(false);
    return font;
}

void iWidget::fitPage()
{
    // The header and the page are laid out on the first show rather than at
    // start: their rich text and fonts are the dearest part of the screen.
    if (!headerFitted) {
        // Put in its scroll view here too: the view asks the page for its
        // size, which loads the page's light font.
        scrollView->setWidget(pageLabel);
        headerLabel->setFixedHeight(headerLabel->heightForWidth(240) - 10);
        headerFitted = true;
    }
    // Before the first show the scroll view has not been laid out yet.
    layout()->activate();
    getVBoxLayout()->activate();
    // A label's heightForWidth is bounded by its size limits: the last page's fixed height.
    pageLabel->setMinimumHeight(0);
    pageLabel->setMaximumHeight(QWIDGETSIZE_MAX);
    const int needed = pageLabel->heightForWidth(240);
    const int visible = scrollView->height();
    pageLabel->setFixedHeight(needed < visible ? visible : needed);
}

void iWidget::Show()
{
    fitPage();
    softKey->setText(ZSoftKey::LEFT, QString(), ZSoftKey::PRIORITY_NORMAL);
    softKey->setText(ZSoftKey::RIGHT, lang_close, ZSoftKey::PRIORITY_NORMAL);
    softKey->setClickedSlot(ZSoftKey::RIGHT, this, SLOT(hide()));
    softKey->disableClickedSlot(ZSoftKey::LEFT);
    softKey->setOptMenu(ZSoftKey::LEFT, nullptr);
    a->processEvents();
    show();
}

bool iWidget::Show(int count, QString infoPath)
{
    fitPage();
    answer = -1;
    removeChosen = false;
    shotCount = count;
    shotDir = directoryPart(infoPath);
    // A negative count from a broken file has no screenshots to page either.
    optionsMenu->setItemEnabled(PageMenu::Screenshots, count > 0);
    softKey->setText(ZSoftKey::LEFT, lang_options, ZSoftKey::PRIORITY_NORMAL);
    softKey->setText(ZSoftKey::RIGHT, QStringLiteral("Ok"), ZSoftKey::PRIORITY_NORMAL);
    softKey->setOptMenu(ZSoftKey::LEFT, optionsMenu);
    softKey->setClickedSlot(ZSoftKey::RIGHT, this, SLOT(ok()));
    softKey->enableClickedSlot(ZSoftKey::LEFT);
    a->processEvents();
    show();
    emit pageShown();

    // Sleeps in the event loop until ok() or cancel() ends it. Once the
    // application quits, exec() returns at once with -1: take that as Cancel.
    QEventLoop loop;
    waiting = &loop;
    while (answer == -1)
        if (loop.exec() != 0)
            answer = 0;
    waiting = nullptr;
    hide();
    return answer != 0;
}

void iWidget::answerWith(int value)
{
    answer = value;
    if (waiting)
        waiting->quit();
}

void iWidget::ok()
{
    answerWith(1);
}

void iWidget::cancel()
{
    answerWith(0);
}

void iWidget::screens()
{
    viewer->Show(shotCount, shotDir);
}

bool iWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        QScrollBar* bar = scrollView->verticalScrollBar();
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up)
            bar->setValue(bar->value() - 20);
        else if (key == Qt::Key_Down)
            bar->setValue(bar->value() + 20);
    }
    return ZKbMainWidget::eventFilter(watched, event);
}

void iWidget::keyPressEvent(QKeyEvent* event)
{
    // Back leaves the page as its way out does: Cancel on a package page, Close on the about page.
    if (event->key() != Qt::Key_F3)
        return;
    if (waiting)
        cancel();
    else
        hide();
}
