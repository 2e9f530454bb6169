// SPDX-License-Identifier: GPL-2.0-or-later
// The floor of the start-up figure: a bare Qt program that shows a 240x320
// window with a one-item list, writes "shown" once it is idle (the moment
// the remote control would answer its first command) and ends.
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QListWidget>

#include <cstdio>
#include <utility>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QListWidget list;
    list.addItem(QStringLiteral("http://repo.example.org/ezx"));
    list.resize(240, 320);
    list.show();
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                     &application, [] {
                         static bool told = false;
                         if (std::exchange(told, true))
                             return;
                         std::puts("shown");
                         std::fflush(stdout);
                         QCoreApplication::exit(0);
                     });
    return application.exec();
}
