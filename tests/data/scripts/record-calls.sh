#!/bin/sh
# Stands in for a command: logs each call to "calls" beside this script, its
# argument count and then each argument, NUL-terminated.
printf '%s\0' "$#" "$@" >> "$(dirname "$0")/calls"
