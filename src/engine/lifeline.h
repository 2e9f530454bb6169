// SPDX-License-Identifier: GPL-2.0-or-later
// What Bundor starts ends with it, however Bundor ends.
#pragma once

#include <sys/types.h>

/// A small shell, started once, that reads a socket only Bundor writes to: told the process group
/// of each command Bundor starts and of each one that ends, it kills the groups still listed when
/// the socket closes, so a command (and what a shell started for it) never outlives Bundor, even
/// one killed with SIGKILL.
class Lifeline {
public:
    static Lifeline& instance();

    /// group is to be killed should Bundor end before release(group).
    void hold(pid_t group);
    void release(pid_t group);

private:
    Lifeline();
    void tell(char sign, pid_t group);

    int socketEnd = -1; // Bundor's end; -1 when the keeper could not be started
};
