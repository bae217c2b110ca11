#!/bin/sh
# Stands in for a command interpreter that has RENAME and DEL but no SORT program: like a DOS
# interpreter it sets up the output redirection (creating the file empty) before it finds that
# there is no such command. Every call is logged.
printf '%s %s\r\n' "$1" "$2" >>COMMANDS.LOG
set -- $2
case "$1" in
RENAME) mv -- "$2" "$3" ;;
DEL) rm -f -- "$2" ;;
SORT)
  : >"${3#>}"
  printf 'Bad command or file name\r\n'
  ;;
*) printf 'Bad command or file name\r\n' ;;
esac
