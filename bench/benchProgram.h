// SPDX-License-Identifier: GPL-2.0-or-later
// What the benchmarks share: the program directory that the application
// object was started from, the program's windows, and files written there.
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QWidget;
class iWidget;
class mainWidget;
class sWidget;

/// The main window, made and shown on first use as the program's main does.
mainWidget& benchWindow();
/// The main window's info screen (the package page).
iWidget& benchInfoScreen();
/// The screenshot viewer that the main window's info screen keeps.
sWidget& benchViewer();
/// Writes content to prog_dir + path, making the folders on the way; the
/// full path.
QString writeProgramFile(const QString& path, const QByteArray& content);
/// A folder below the server whose listing of entries lines is in the cache,
/// names as long as a server's usually are, every tenth a folder; its path.
QString cachedFolder(int entries);
/// Runs the event loop until widget paints while ready() holds, as the
/// program's own loop would before it is idle; false if it never does.
bool runUntilPainted(
    QWidget* widget, const std::function<bool()>& ready = [] { return true; });
