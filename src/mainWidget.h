// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "ZKbMainWidget.h"

#include <QList>
#include <QString>

#include <optional>

class QKeyEvent;
class QPixmap;
class QTimer;
class ZAppInfoArea;
class ZDataSessionManager;
class ZListBox;
class ZOptionsMenu;
class ZSoftKey;
class iWidget;

// The main window: the list of servers, folders and packages, the info area
// with the path or a notice, the options menu and the soft keys. Its member
// functions are split by subject into mainWidget_*.cpp.
class mainWidget : public ZKbMainWidget {
    Q_OBJECT
public:
    mainWidget();
    ~mainWidget() override;

    void readCfg();
    void readLang();
    void setServer();
    void setDir(QString path);
    void upDir();
    QString info(QString infoPath);
    void showNotyfi(QString text, QString icon, int ms);
    bool fExist(const QString& path);

public slots:
    void selected(int index);
    void slot_clearCache();
    void slot_about();
    void slot_gprs();
    void slot_infoArea();
    void slot_quit();
    void connected();
    void connect_f();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    /// Empties the cache under the clearing notice; the list stays as it is.
    void clearCache();
    void installPackage(const QString& name);
    void appendItem(const QPixmap& icon, const QString& text);
    static QString linkItemText(bool up);

    iWidget* infoWidget;
    ZListBox* listBox;
    ZAppInfoArea* infoArea;
    ZOptionsMenu* optionsMenu;
    ZSoftKey* softKey;
    QList<QString> entries;
    QString curDir;
    QString pathText;
    QString language;
    QString installerLine;
    ZDataSessionManager* linkManager;
    // The one pending return of the path text: a newer notice restarts it.
    QTimer* noticeTimer;
    bool serverMode = true;
    bool linkUp = false;
    int linkId = -1;
    // The "sha256" line of the package info() showed last, for installPackage.
    std::optional<QString> packageHash;
};
