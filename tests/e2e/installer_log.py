# SPDX-License-Identifier: GPL-2.0-or-later
"""The logs that the tests' stand-in installers and fetchers append to, read back.

A script logs a line a call (its argument, a hash), or with RECORD_CALL the
whole call: its argument count and then each argument, NUL-terminated, so
that any name comes back as it was given."""

# The shell line that records a script's call into the log at {log}.
RECORD_CALL = 'printf "%s\\0" "$#" "$@" >> {log}\n'


def lines(log):
    """The log's lines; none before the first call."""
    try:
        with open(log, encoding="utf-8") as file:
            return file.read().splitlines()
    except FileNotFoundError:
        return []


def calls(log):
    """The calls that RECORD_CALL logged, each as its list of arguments; none
    before the first call."""
    try:
        with open(log, "rb") as file:
            fields = file.read().decode("utf-8").split("\0")[:-1]
    except FileNotFoundError:
        return []
    found = []
    while fields:
        count = int(fields.pop(0))
        found.append(fields[:count])
        del fields[:count]
    return found
