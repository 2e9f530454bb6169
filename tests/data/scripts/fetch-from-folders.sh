#!/bin/sh
# Stands in for the fetch command (FILE URL): "http://HOST/PATH" is the file
# PATH of the folder HOST beside this script ("//" counts once). Each URL is
# logged to "fetched" beside it.
dir=$(dirname "$0")
printf '%s\n' "$2" >> "$dir/fetched"
rest=${2#http://}
exec cp "$dir/${rest%%/*}/${rest#*/}" "$1" 2>/dev/null
