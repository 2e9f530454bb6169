#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# A link command for tests: record-link.sh LOG STATUS ARG... appends a line
# with each ARG in brackets to LOG, then exits with STATUS.
log=$1
status=$2
shift 2
for arg in "$@"; do printf '[%s]' "$arg"; done >>"$log"
echo >>"$log"
exit "$status"
