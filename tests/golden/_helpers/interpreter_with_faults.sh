#!/bin/sh
# Stands in for a command interpreter that does the sort commands wrongly, one way per
# network: SORT of 1.BAK writes lines of the same lengths but other bytes, SORT of 2.BAK writes
# its first line twice (the file keeps its length), and DEL 3.BAK deletes 3.DAT instead. The
# other commands work as the DOS commands do. Every call is logged.
printf '%s %s\r\n' "$1" "$2" >>COMMANDS.LOG
set -- $2
case "$1 $2" in
RENAME*) mv -- "$2" "$3" ;;
"SORT <1.BAK") tr 'A-Za-z0-9' 'x' <1.BAK >1.DAT ;;
"SORT <2.BAK")
  head -n 1 2.BAK >2.DAT
  head -n 1 2.BAK >>2.DAT
  ;;
SORT*) LC_ALL=C sort -s -f <"${2#<}" >"${3#>}" ;;
"DEL 3.BAK") rm -f -- 3.DAT ;;
DEL*) rm -f -- "$2" ;;
*) printf 'Bad command or file name\r\n' ;;
esac
