// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "ZHeader.h"

#include <QWidget>

class QVBoxLayout;
class ZTitleBar;

/// A phone screen: a title bar (or a widget put in its place), a content area
/// with a vertical box layout, and room at the bottom for a soft-key bar.
/// Screens without a parent live on the phone's display (ZScreen), which keeps
/// them stacked: the one shown last is on top and gets the keys.
class ZMainWidget : public QWidget {
    Q_OBJECT
public:
    ZMainWidget(ZHeader::HEADER_TYPE type, QWidget* parent, const char* name, unsigned int flags);
    ~ZMainWidget() override;

    /// The layout of the content area.
    QVBoxLayout* getVBoxLayout() const { return contentLayout; }
    /// Puts widget in the title bar's place; the screen takes ownership.
    void setTitleBarWidget(QWidget* widget);
    QWidget* titleBarWidget() const { return titleWidget; }
    void setMainWidgetTitle(const QString& title);
    QString mainWidgetTitle() const { return windowTitle(); }
    /// True: the screen covers the whole display without a title bar; soft keys still work.
    void fullScreenModeChanged(bool fullScreen);
    bool isFullScreenMode() const { return fullScreen; }
    /// Showing a screen also shows the display that holds it.
    void setVisible(bool visible) override;

protected:
    /// Sets the widget shown below the content area (the soft-key bar).
    void setBottomWidget(QWidget* widget);
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void updateTitleBar();

    QWidget* titleWidget = nullptr;
    ZTitleBar* defaultTitle = nullptr;
    QWidget* content = nullptr;
    QVBoxLayout* contentLayout = nullptr;
    QVBoxLayout* outerLayout = nullptr;
    QWidget* bottomWidget = nullptr;
    bool fullScreen = false;
};
