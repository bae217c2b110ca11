#!/bin/sh
# Stands in for the command interpreter named by COMSPEC: it logs every call, then does the
# work of the sort commands with mv, sort and rm. SORT compares lines byte by byte with the
# letters a to z taken as capitals, keeping equal lines in their order.
printf '%s %s\r\n' "$1" "$2" >>COMMANDS.LOG
set -- $2
case "$1" in
RENAME) mv -- "$2" "$3" ;;
SORT) LC_ALL=C sort -s -f <"${2#<}" >"${3#>}" ;;
DEL) rm -f -- "$2" ;;
*) printf 'Bad command or file name\r\n' ;;
esac
