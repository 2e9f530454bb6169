// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QApplication>
#include <QList>

#include <functional>

class QSocketNotifier;
class ZJsonLine;

/// The phone's application object. Starts the stand-in's own parts that a
/// command-line option asks for (see addOptionPart) and turns the desktop's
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

    /// A part of the stand-in that the command-line option given to
    /// addOptionPart starts: made by start once the application is, deleted
    /// first when the application goes. Registered before main runs.
    using OptionPart = QObject* (*)(ZApplication& application);
    static bool addOptionPart(const char* option, OptionPart start);

    /// The application is busy while a download runs; those who care (the
    /// remote control) listen to busyChanged. Leaving busy clears the progress.
    void setBusy(bool busy);
    bool isBusy() const { return busyFlag; }
    /// The progress of the work that keeps the application busy: bytes
    /// received and the total, -1 when unknown; told by progressChanged.
    void setProgress(qint64 received, qint64 total);
    qint64 progressReceived() const { return receivedBytes; }
    qint64 progressTotal() const { return totalBytes; }
    /// Writes the program's own facts into the screen dump as keys of their
    /// own (key, then value, for each), after the screen's; none without one.
    using DumpFacts = std::function<void(ZJsonLine& json)>;
    void setDumpFacts(DumpFacts writer) { dumpFactsWriter = std::move(writer); }
    const DumpFacts& dumpFacts() const { return dumpFactsWriter; }

signals:
    void busyChanged(bool busy);
    void progressChanged(qint64 received, qint64 total);

public slots:
    /// The framework asks the application to shut down; the default quits.
    virtual void slotShutdown();
    /// The framework asks the application to end quickly; the default quits.
    virtual void slotQuickQuit();

private:
    void listenForFrameworkRequests();

    char** startArgv;
    QWidget* mainWidgetPtr = nullptr;
    void startOptionParts();

    QList<QObject*> optionParts;
    QSocketNotifier* signalNotifier = nullptr;
    bool busyFlag = false;
    qint64 receivedBytes = -1;
    qint64 totalBytes = -1;
    DumpFacts dumpFactsWriter;
};
