#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# A link command for tests: record-link.sh LOG STATUS ARG... appends a line
# to LOG, the link id, ":" and each ARG in brackets, then exits with STATUS.
log=$1
status=$2
shift 2
line="$EZX_LINK_ID:"
for arg in "$@"; do line="$line[$arg]"; done
# One write, so that commands running side by side keep their lines whole.
printf '%s\n' "$line" >>"$log"
exit "$status"
