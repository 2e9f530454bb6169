// SPDX-License-Identifier: GPL-2.0-or-later
#include "commandLine.h"

#include <cstdio>
#include <cstring>

// Settles from the arguments alone whether the program goes on: the result is a status to exit
// with, or nothing when it is to start. Arguments are read left to right, and the first one
// answered or refused ends the reading, so in "--version --bad" the second is never looked at.
// Apart from -h, options with one dash pass unchecked, save that those in takesValue's table need
// an argument after them.
static const char usageLine[] = "usage: Bundor [-remote] [-platform NAME] [QT_OPTION]...\n";

static const char help[] =
    "Browses the package servers of server.ini and installs their packages, in a\n"
    "window of its own. Its files lie beside it: Bundor.cfg, server.ini, keys/,\n"
    "lang/, the cache, the state files and Bundor.log, which says what went wrong.\n"
    "\n"
    "  -remote          takes one command a line on standard input and answers each\n"
    "                   on standard output (doc/remote.md)\n"
    "  -platform NAME   Qt's platform: xcb (a window), offscreen (none), wayland\n"
    "  QT_OPTION        any other of Qt's options (-display NAME, -style NAME, ...)\n"
    "  --help           this text\n"
    "  --version        the version\n";

// Qt's options that take the next argument as their value.
static bool takesValue(const char* option)
{
    static const char* const valued[] = {
        "-platform",    "-platformpluginpath", "-platformtheme", "-plugin", "-qwindowgeometry",
        "-qwindowicon", "-qwindowtitle",       "-session",       "-style",  "-stylesheet",
        "-display",     "-geometry",           "-title",         "-name",   "-visual"};
    // Only the exact spelling matches: "-platform=xcb" does not, so the argument after it is read
    // on its own.
    for (const char* name : valued)
        if (std::strcmp(option, name) == 0)
            return true;
    return false;
}

// Says what is wrong (format holds one %s, the argument) and the usage.
static int refuse(const char* format, const char* argument)
{
    std::fputs("Bundor: ", stderr);
    std::fprintf(stderr, format, argument);
    std::fprintf(stderr, "\n%s", usageLine);
    return 2;
}

std::optional<int> answerCommandLine(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0) {
            std::printf("%s\n%s", usageLine, help);
            return 0;
        }
        if (std::strcmp(argument, "--version") == 0) {
            std::printf("Bundor %s\n", BUNDOR_VERSION);
            return 0;
        }
        // Comes after the two long options that are answered, since it refuses whatever else
        // starts with two dashes.
        if (std::strncmp(argument, "--", 2) == 0)
            return refuse("unknown option %s", argument);
        // An empty argument is refused here too: its first character is the closing NUL.
        if (argument[0] != '-')
            return refuse("takes no arguments, not %s", argument);
        // The increment steps over the value, which is therefore never judged: with "-platform
        // xcb" i goes from 1 to 2 and the loop on to 3. With "-platform" last, i reaches argc and
        // the option is refused.
        if (takesValue(argument) && ++i >= argc)
            return refuse("%s needs a value", argument);
    }
    return std::nullopt;
}
