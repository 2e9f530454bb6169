// SPDX-License-Identifier: GPL-2.0-or-later
// Whether a command template hands a placeholder's value to a second shell,
// where the quoting written for the first one no longer holds.
#pragma once

#include <QString>

/// True when a placeholder of templ stands inside text that a command parses
/// again as shell: the argument of "-c" to sh, dash, bash, ash, hush, ksh,
/// mksh or zsh (also "busybox sh"), the command of su ("-c", "--command"), an
/// argument of eval, or anywhere before, in the same pipeline, a shell that
/// reads its standard input. Wrappers ahead of the command (exec, env, nice,
/// busybox, assignments) are looked through. Values passed as the positional
/// arguments of "sh -c '...' name %1" stay data, unless the script hands its
/// "$1" (or "$@", ...) on to a shell in one of these ways.
bool placeholderReparsed(const QString& templ);
