# SPDX-License-Identifier: GPL-2.0-or-later
# Sourced by the scripts of tools/ and demo/ before they start anything:
# each sets $usage, its help, whose first line is the usage line.
#
#   answer_help "$@"      prints $usage and exits 0 when asked --help or -h
#   refuse MESSAGE        prints "SCRIPT: MESSAGE" and the usage line on
#                         standard error and exits 2
#   ctest_arguments "$@"  refuses a first argument that is no option, as
#                         every one of ctest's is

script_name=$(basename "$(dirname "$0")")/$(basename "$0")

answer_help() {
    case "${1:-}" in
    --help | -h)
        printf '%s\n' "$usage"
        exit 0
        ;;
    esac
}

refuse() {
    printf '%s: %s\n' "$script_name" "$1" >&2
    printf '%s\n' "$usage" | head -n 1 >&2
    exit 2
}

ctest_arguments() {
    answer_help "$@"
    case "${1:-}" in
    "" | -*) ;;
    *) refuse "$1 is no ctest option (-R $1 runs the tests whose names match it)" ;;
    esac
}
