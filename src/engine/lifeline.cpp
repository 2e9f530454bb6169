// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/lifeline.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <unistd.h>

extern char** environ;

// The keeper: a shell that keeps the list of groups from lines "+GROUP" and
// "-GROUP", with builtins alone, and kills those left when its input ends.
// A terminal's Ctrl-C or hang-up must not end it before Bundor.
static const char keeperScript[] =
    "trap '' INT HUP TERM; groups=' '\n"
    "while read -r line; do\n"
    "  group=${line#?}\n"
    "  case $line in\n"
    "  +*) groups=\"$groups$group \" ;;\n"
    "  -*) case $groups in *\" $group \"*) groups=\"${groups%% $group *} ${groups#* $group }\" ;; "
    "esac ;;\n"
    "  esac\n"
    "done\n"
    "for group in $groups; do kill -9 \"-$group\"; done 2>/dev/null\n";

Lifeline& Lifeline::instance()
{
    static Lifeline lifeline;
    return lifeline;
}

Lifeline::Lifeline()
{
    // Started once: a watcher per command cost about as much as the command's own start.
    // A socket rather than a pipe: send() can refuse SIGPIPE for one call,
    // with no signal mask set and restored around each line.
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return;
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_adddup2(&files, ends[0], 0);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&files, 1, 2);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    char shell[] = "/bin/sh";
    char option[] = "-c";
    char script[sizeof keeperScript];
    std::memcpy(script, keeperScript, sizeof keeperScript);
    char* argv[] = {shell, option, script, nullptr};
    pid_t keeper = 0;
    const int error = posix_spawn(&keeper, shell, &files, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&files);
    close(ends[0]);
    if (error != 0) {
        close(ends[1]);
        return;
    }
    socketEnd = ends[1];
}

void Lifeline::hold(pid_t group)
{
    tell('+', group);
}

void Lifeline::release(pid_t group)
{
    tell('-', group);
}

void Lifeline::tell(char sign, pid_t group)
{
    if (socketEnd < 0 || group <= 1)
        return;
    char line[32];
    const int length = std::snprintf(line, sizeof line, "%c%d\n", sign, int(group));
    // A line this short is sent whole or not at all; a keeper that is gone
    // must not take Bundor with it by SIGPIPE.
    ssize_t sent = 0;
    while ((sent = send(socketEnd, line, size_t(length), MSG_NOSIGNAL)) < 0 && errno == EINTR) {
    }
    if (sent < 0 && errno == EPIPE) {
        close(socketEnd);
        socketEnd = -1;
    }
}
