// SPDX-License-Identifier: GPL-2.0-or-later
#include "ZMainWidget.h"

#include "ZAppInfoArea.h"
#include "ZScreen.h"

#include <QHideEvent>
#include <QPainter>
#include <QShowEvent>
#include <QVBoxLayout>

// The title bar a screen has until the program puts its own widget there:
// the screen's title on the info area's dark bar.
class ZTitleBar : public QWidget {
public:
    explicit ZTitleBar(QWidget* screen) : QWidget(screen) { setFixedHeight(30); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        ZAppInfoArea::Entry title;
        title.text = parentWidget()->windowTitle();
        const QList<ZAppInfoArea::Entry> row{title};
        QPainter painter(this);
        ZAppInfoArea::paintBar(painter, rect(), row, ZAppInfoArea::fitTexts(row, font(), rect()));
    }
};

ZMainWidget::ZMainWidget(ZHeader::HEADER_TYPE, QWidget* parent, const char* name, unsigned int)
    : QWidget(parent ? parent : ZScreen::instance())
{
    setObjectName(QString::fromLatin1(name));
    // Screens overlap on the display: each one paints all of itself.
    setAutoFillBackground(true);
    if (!parent) {
        setGeometry(0, 0, ZScreen::Width, ZScreen::Height);
        // Hidden until shown itself, not when the display is.
        hide();
    }

    outerLayout = new QVBoxLayout(this);
    outerLayout->setContentsMargins(0, 0, 0, 0);
    outerLayout->setSpacing(0);

    defaultTitle = new ZTitleBar(this);
    titleWidget = defaultTitle;
    outerLayout->addWidget(titleWidget);

    content = new QWidget(this);
    contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);
    outerLayout->addWidget(content, 1);
}

ZMainWidget::~ZMainWidget()
{
    if (auto* display = qobject_cast<ZScreen*>(parentWidget()))
        display->withdraw(this);
}

void ZMainWidget::setTitleBarWidget(QWidget* widget)
{
    if (!widget || widget == titleWidget)
        return;
    delete titleWidget;
    defaultTitle = nullptr;
    titleWidget = widget;
    outerLayout->insertWidget(0, titleWidget);
    updateTitleBar();
}

void ZMainWidget::setMainWidgetTitle(const QString& title)
{
    setWindowTitle(title);
    updateTitleBar();
}

void ZMainWidget::fullScreenModeChanged(bool full)
{
    if (fullScreen == full)
        return;
    fullScreen = full;
    updateTitleBar();
}

void ZMainWidget::setVisible(bool visible)
{
    QWidget::setVisible(visible);
    // A screen on a hidden display gets no show event until the display is shown.
    auto* display = qobject_cast<ZScreen*>(parentWidget());
    if (visible && display && !display->isVisible())
        display->show();
}

void ZMainWidget::setBottomWidget(QWidget* widget)
{
    if (widget == bottomWidget)
        return;
    delete bottomWidget;
    bottomWidget = widget;
    if (bottomWidget)
        outerLayout->addWidget(bottomWidget);
}

void ZMainWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    auto* display = qobject_cast<ZScreen*>(parentWidget());
    if (display && !event->spontaneous())
        display->present(this);
}

void ZMainWidget::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Hiding the display hides every screen on it; they stay stacked.
    auto* display = qobject_cast<ZScreen*>(parentWidget());
    if (display && !event->spontaneous() && isHidden())
        display->withdraw(this);
}

void ZMainWidget::updateTitleBar()
{
    titleWidget->setVisible(!fullScreen);
    if (defaultTitle)
        defaultTitle->update();
}
