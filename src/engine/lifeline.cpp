// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/lifeline.h"

#include "engine/scratchFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

extern char** environ;

// The keeper: a shell that waits for the end of its input (Bundor's end),
// then keeps the list of commands from the lines "+GROUP:MARK" and "-GROUP"
// of its descriptor 3, with builtins alone, kills the groups left, then
// every process whose environment holds one of their marks. A terminal's
// Ctrl-C or hang-up must not end it before Bundor. Process ids are handed
// out upwards: unless they wrapped round, what a command started has an id
// from the lowest group's up, and older processes are not read. The shells
// drop the NULs between the entries of an environment, so a mark is found
// by what follows it: no digit. Never 1 or less: "kill -9 -1" would reach
// every process there is.
static const char keeperScript[] =
    "trap '' INT HUP TERM\n"
    "while read -r line; do :; done\n"
    "held=' '\n"
    "while read -r line; do\n"
    "  entry=${line#?}\n"
    "  case $line in\n"
    "  +*) held=\"$held$entry \" ;;\n"
    "  -*) case $held in *\" $entry:\"*) rest=${held#* $entry:}; "
    "held=\"${held%% $entry:*} ${rest#* }\" ;; esac ;;\n"
    "  esac\n"
    "done <&3\n"
    "[ \"$held\" = ' ' ] && exit 0\n"
    "lowest=\n"
    "for entry in $held; do\n"
    "  group=${entry%%:*}\n"
    "  [ \"$group\" -gt 1 ] 2>/dev/null || continue\n"
    "  kill -9 \"-$group\" 2>/dev/null\n"
    "  if [ -z \"$lowest\" ] || [ \"$group\" -lt \"$lowest\" ]; then lowest=$group; fi\n"
    "done\n"
    "[ -n \"$lowest\" ] || exit 0\n"
    "read -r _ _ _ _ newest </proc/loadavg\n"
    "[ \"${newest:-0}\" -lt \"$lowest\" ] && lowest=0\n"
    "for dir in /proc/[0-9]*; do\n"
    "  [ \"${dir#/proc/}\" -ge \"$lowest\" ] && [ \"${dir#/proc/}\" -gt 1 ] 2>/dev/null || "
    "continue\n"
    "  environment=\n"
    "  { while IFS= read -r line || [ -n \"$line\" ]; do environment=$environment$line; done "
    "<\"$dir/environ\"; } 2>/dev/null\n"
    "  for entry in $held; do\n"
    "    case $environment in *\"${entry#*:}\"|*\"${entry#*:}\"[!0-9]*) "
    "kill -9 \"${dir#/proc/}\" 2>/dev/null ;; esac\n"
    "  done\n"
    "done\n";

Lifeline& Lifeline::instance()
{
    static Lifeline lifeline;
    return lifeline;
}

Lifeline::Lifeline()
{
    // Started once: a watcher per command cost about as much as the command's
    // own start. Told through a pipe or socket, the keeper woke for every
    // command, and that wake-up moved Bundor and the starting command between
    // processors: as much time again as the start itself.
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return;
    // A file only the two share.
    const int groups = openScratchFile("bundor-lifeline");
    if (groups < 0) {
        close(ends[0]);
        close(ends[1]);
        return;
    }
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_adddup2(&files, ends[0], 0);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&files, 1, 2);
    posix_spawn_file_actions_adddup2(&files, groups, 3);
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
        close(groups);
        return;
    }
    // The pipe's write end stays open, never written, until Bundor ends.
    groupFile = groups;
}

void Lifeline::hold(pid_t group, const char* mark)
{
    if (groupFile < 0 || group <= 1)
        return;
    held.push_back(group);
    note('+', group, mark);
}

void Lifeline::release(pid_t group)
{
    const auto found = std::find(held.begin(), held.end(), group);
    if (found == held.end())
        return;
    held.erase(found);
    // With nothing held the list starts again, so it grows only while a
    // command runs throughout.
    if (held.empty() && ftruncate(groupFile, 0) == 0)
        groupFileLength = 0;
    else
        note('-', group, nullptr);
}

void Lifeline::note(char sign, pid_t group, const char* mark)
{
    char line[MaxMarkBytes + 32];
    const int length =
        mark ? std::snprintf(line, sizeof line, "%c%d:%.*s\n", sign, int(group), MaxMarkBytes, mark)
             : std::snprintf(line, sizeof line, "%c%d\n", sign, int(group));
    // At an offset of its own: the descriptor's offset, shared with the
    // keeper's, stays at the start, where the keeper reads from. A line
    // this short is written whole or not at all.
    ssize_t written = 0;
    while ((written = pwrite(groupFile, line, size_t(length), groupFileLength)) < 0 &&
           errno == EINTR) {
    }
    if (written == length)
        groupFileLength += length;
}
