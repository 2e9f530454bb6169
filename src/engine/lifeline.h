// SPDX-License-Identifier: GPL-2.0-or-later
// What Bundor starts ends with it, however Bundor ends.
#pragma once

#include <sys/types.h>

#include <vector>

/// A small shell, started once, that sleeps until Bundor ends (its pipe from Bundor closes), then
/// kills the process group of each command Bundor started and had not seen end, and every process
/// that carries such a command's mark (one that left the group with setsid), so a command (and
/// what it started) never outlives Bundor, even one killed with SIGKILL. The groups and marks are
/// kept in a file in memory the two share, which Bundor writes and the shell reads only at the
/// end: telling it of a command wakes no process.
class Lifeline {
public:
    static Lifeline& instance();

    /// group is to be killed should Bundor end before release(group), and
    /// with it every process whose environment holds mark, an entry
    /// "NAME=VALUE" that all the command starts inherits: at most
    /// MaxMarkBytes of letters, digits, "=", "_" and ".", the keeper's words.
    void hold(pid_t group, const char* mark);
    void release(pid_t group);

    static constexpr int MaxMarkBytes = 64;

private:
    Lifeline();
    void note(char sign, pid_t group, const char* mark);

    int groupFile = -1; // -1 when the keeper could not be started
    off_t groupFileLength = 0;
    std::vector<pid_t> held;
};
