// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QApplication>

class QSocketNotifier;
class ZRemote;

/// The phone's application object. Understands the toolkit option "-remote"
/// (scripted keys in, screen state out, see ZRemote) and turns the desktop's
/// SIGUSR1 / SIGUSR2 into the framework's shutdown / quick-quit requests.
class ZApplication : public QApplication {
    Q_OBJECT
public:
    enum Type { Tty, GuiClient, GuiServer };

    /// argc is taken by reference, as the toolkit may consume its own options.
    ZApplication(int& argc, char** argv, Type type = GuiClient);
    ~ZApplication() override;

    /// The command line as given to the constructor; argv()[0] is the start path.
    char** argv() const { return startArgv; }
    /// Makes widget the application's main widget (the one the framework manages).
    void setMainWidget(QWidget* widget) { mainWidgetPtr = widget; }
    QWidget* mainWidget() const { return mainWidgetPtr; }

    static ZApplication* instance() { return static_cast<ZApplication*>(qApp); }

    /// While the application is busy (a download runs), the remote control
    /// carries out only its commands written with a leading "!"; the others
    /// wait until it is no longer busy. Leaving busy clears the progress.
    void setBusy(bool busy);
    bool isBusy() const { return busyFlag; }
    /// The progress of the work that keeps the application busy, for the
    /// remote control's dump: bytes received and the total, -1 when unknown.
    void setProgress(qint64 received, qint64 total);
    qint64 progressReceived() const { return receivedBytes; }
    qint64 progressTotal() const { return totalBytes; }
    /// The bytes the program's downloads brought, this run and in total,
    /// for the dump's "data"; -1 until the program tells.
    void setDataUsed(qint64 run, qint64 total)
    {
        dataRunBytes = run;
        dataTotalBytes = total;
    }
    qint64 dataRun() const { return dataRunBytes; }
    qint64 dataTotal() const { return dataTotalBytes; }

public slots:
    /// The framework asks the application to shut down; the default quits.
    virtual void slotShutdown();
    /// The framework asks the application to end quickly; the default quits.
    virtual void slotQuickQuit();

private:
    void listenForFrameworkRequests();

    char** startArgv;
    QWidget* mainWidgetPtr = nullptr;
    ZRemote* remote = nullptr;
    QSocketNotifier* signalNotifier = nullptr;
    bool busyFlag = false;
    qint64 receivedBytes = -1;
    qint64 totalBytes = -1;
    qint64 dataRunBytes = -1;
    qint64 dataTotalBytes = -1;
};
