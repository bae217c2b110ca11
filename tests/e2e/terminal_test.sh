#!/bin/bash
# Runs kelvanir on a real terminal: a tmux pane of 80 x 25 on a private server, captured with
# its attributes. Checks the banner and the panel a sysop sees after a normal run, the fatal
# error report with its key prompt (the program waits, takes one key without echo and gives the
# terminal back in its normal mode, also when a signal ends the wait), the attributes left at
# their defaults after every run, that redirected output holds nothing but the report, that
# redirected input shows the report without waiting, the raw marker byte without UTF-8, a run
# that waits for another run's lock, that none is held at the key prompt, and the summary line
# and exit status 2 of a failing run that asks for them.
#
# Usage: terminal_test.sh PROGRAM SOURCE_DIR HOLD_OPEN
# (HOLD_OPEN: the library of hold_open.cpp, preloaded to hold a run at a known point.)
# Exit status: 0 when every check holds, 1 when one fails, 77 when tmux is not installed.

set -u

program=$(realpath "$1")
source_dir=$2
hold_open=$(realpath "$3")
cells_script="$source_dir/tests/e2e/screen_cells.awk"

if ! command -v tmux >/dev/null 2>&1; then
  echo "SKIP: tmux is not installed"
  exit 77
fi

work=$(mktemp -d)
# The server's socket in the work folder, so that tmux makes no folder of its own in /tmp.
socket="$work/tmux.socket"
cleanup() {
  # An interpreter that a failing run left behind.
  [ -s "$work/sorting.interpreter" ] && kill "$(cat "$work/sorting.interpreter")" 2>/dev/null
  timeout 10 tmux -S "$socket" kill-server >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# The pane: exactly 80 x 25 with no status line, and no message when its command ends, so that
# the screen holds only what the program (and the checks' own probe) wrote.
cat >"$work/tmux.conf" <<'EOF'
set -g status off
set -g remain-on-exit on
set -g remain-on-exit-format ""
set -g default-size 80x25
EOF

# Every tmux command has a deadline, so that a server that stops answering fails the test
# instead of hanging it.
tmux_() {
  timeout 10 env -i PATH="$PATH" HOME="$work" TERM=xterm LANG=C.UTF-8 LC_ALL=C.UTF-8 \
    tmux -u -S "$socket" -f "$work/tmux.conf" "$@"
}

# start_pane NAME DIRECTORY COMMAND...: runs COMMAND as the pane's own process.
start_pane() {
  local name=$1 dir=$2
  shift 2
  tmux_ new-session -d -s "$name" -x 80 -y 25 -c "$dir" "$@"
}

# The run in the pane has ended: the probe's "*" (below) is shown.
pane_done() { screen_shows "$1" "*"; }

# wait_until DESCRIPTION COMMAND...: polls against hangs only; never a measure of speed. Each
# wait has a deadline of its own and all of them one together, so that a program that hangs in
# every pane fails the test in a few minutes at most; a wait that times out shows the last screen
# a check captured.
probe_pane=
wait_seconds=${WAIT_SECONDS:-60}
all_waits_end=$((SECONDS + ${ALL_WAITS_SECONDS:-120}))
wait_until() {
  local what=$1
  shift
  local until=$((SECONDS + wait_seconds))
  [ $until -gt $all_waits_end ] && until=$all_waits_end
  probe_pane=
  until "$@"; do
    if [ $SECONDS -ge $until ]; then
      fail "timed out waiting for $what"
      if [ -n "$probe_pane" ]; then
        echo "the last screen captured (pane $probe_pane):"
        cat -v "$work/probe.txt"
      fi
      return 1
    fi
    sleep 0.1
  done
}

# The processes of a pane: the program is the pane's shell's one child.
child_of() {
  local stat
  for stat in /proc/[0-9]*/stat; do
    read -r _ _ _ ppid _ 2>/dev/null <"$stat" || continue
    if [ "$ppid" = "$1" ]; then
      stat=${stat#/proc/}
      echo "${stat%/stat}"
      return
    fi
  done
}
program_in() { child_of "$(tmux_ display-message -p -t "$1" '#{pane_pid}')"; }
state_of() { local _pid _comm state; read -r _pid _comm state _ 2>/dev/null <"/proc/$1/stat" && echo "$state"; }
is_stopped() { [ "$(state_of "$1")" = T ]; }
cursor_at() { [ "$(tmux_ display-message -p -t "$1" '#{cursor_y},#{cursor_x}')" = "$2" ]; }

# The process is blocked in the key prompt's read of standard input: the system call it is in,
# or, where that may not be read (it needs the right to trace the process), the kernel function
# it waits in, which is that of a read of a terminal.
case $(uname -m) in
  aarch64) read_call=63 ;;
  *) read_call=0 ;;
esac
reads_key() {
  local call fd wchan
  if read -r call fd _ 2>/dev/null <"/proc/$1/syscall"; then
    [ "$call" = "$read_call" ] && [ "$fd" = 0x0 ]
  else
    wchan=$(cat "/proc/$1/wchan" 2>/dev/null)
    [ "$wchan" = wait_woken ]
  fi
}

# capture NAME FILE: the pane's 25 rows in the canonical form of screen_cells.awk.
capture() {
  tmux_ capture-pane -N -e -p -t "$1" | LC_ALL=C awk -f "$cells_script" >"$2"
}

# look_at NAME: captures the pane's screen, which a wait that times out then shows.
look_at() {
  probe_pane=$1
  capture "$1" "$work/probe.txt"
}
screen_shows() { look_at "$1" && grep -qF -- "$2" "$work/probe.txt"; }

# expect_screen NAME FILE ROW:TEXT...: the captured screen must hold exactly these texts in
# these rows (1 to 25) and nothing in every other row.
expect_screen() {
  local name=$1 actual=$2 row entry
  shift 2
  local -a rows=()
  for ((row = 1; row <= 25; row++)); do rows[row]=""; done
  for entry in "$@"; do rows[${entry%%:*}]=${entry#*:}; done
  for ((row = 1; row <= 25; row++)); do printf '%s\n' "${rows[row]}"; done >"$work/expected.txt"
  if ! cmp -s "$work/expected.txt" "$actual"; then
    fail "$name: the screen differs (- expected, + shown)"
    diff -u "$work/expected.txt" "$actual" | cat -v
  fi
}

expect_file() {
  local name=$1 expected=$2 actual=$3
  if ! cmp -s "$expected" "$actual"; then
    fail "$name: $actual differs from what is expected"
    echo "expected:"; od -c "$expected" | head -20
    echo "actual:"; od -c "$actual" 2>&1 | head -20
  fi
}

# The mode flags of `stty -a`, one per line, so that "echo" and "-echo" are told apart.
mode_flags() { tr ' ;' '\n\n' <"$1" | grep -E '^-?[a-z0-9]+$'; }

expect_mode_on() {
  local file=$1 flag
  shift
  for flag in "$@"; do
    mode_flags "$file" | grep -qx -- "$flag" || fail "the terminal is left without $flag"
  done
}

zeros() { head -c "$1" /dev/zero; }

# make_board DIR [SCREENDIR [SORTFLAG]]: a small board: one network, one user of level 20 who
# logged on last, and one conference that needs the level test and the supplement test and
# allows aliases, so that the run marks steps 1, 2 and 3. ScreenDir is empty unless given,
# SortFlag 0.
make_board() {
  local dir=$1 screenDir=${2-} sortFlag=${3-0}
  mkdir -p "$dir"
  printf '%s\r\n' "Test board" "" "" "" "" "$screenDir" "" "" "$sortFlag" "" "" "" "" "" "" \
    "EchoNet" "Echo Net" >"$dir/KELVAN.CFG"
  # USERS.DAT: Name (31 bytes), Security at offset 133.
  { printf 'SYSOP'; zeros 26; zeros 102; printf '\024\000'; zeros 121; } >"$dir/USERS.DAT"
  # MCONF.DAT: Security 10, NetworkFlag 1, SupplementCheck 1, AliasFlag 1, Name, NetworkName.
  { printf '\012\000\001\000'; zeros 6; printf '\001\000'; zeros 2; printf '\001\000'; zeros 4
    printf 'Chatter'; zeros 34; printf 'ECHONET'; zeros 34; zeros 154; } >"$dir/MCONF.DAT"
  printf '%s\r\n' "SYSOP logged on at 10:00" >"$dir/CALLERS.LOG"
  # USERS.SUP: one user's record of 10 bytes (one conference, no file area), AccessFlag 1.
  { zeros 2; printf '\001\000'; zeros 6; } >"$dir/USERS.SUP"
  [ "$(wc -c <"$dir/USERS.DAT")" = 256 ] || fail "the board's USERS.DAT is not one record"
  [ "$(wc -c <"$dir/MCONF.DAT")" = 256 ] || fail "the board's MCONF.DAT is not one record"
}

marker=$'\342\226\240' # U+25A0, the marker byte 254 of code page 437
banner='{30;46} Kelvanir v3.0 {30;47} Brokemoor Software '
report='File not found in module KLV      at address 1C4A:0110'
# The line of the report's cause, on standard error, which is the terminal too.
cause='kelvanir: cannot open KELVAN.CFG for reading: No such file or directory'
prompt='Hit any key to return to system'
# After each run the pane's command writes "*" where the cursor stands: it shows where the
# program left the cursor (column 1 of the row below everything it drew, so that a shell's
# prompt covers nothing) and the attributes it left in force, which must be the defaults (no
# colour marker before it). The pane's command then stays, so that tmux surely shows the probe:
# tmux may mark a pane dead before it has read all its command wrote.
probe='printf "*"; exec sleep 60'

# panel STEP: the rows of the banner and the panel with STEP current, in `panel_rows`.
panel() {
  local step row
  local -a texts=("Reading MCONF.DAT" "Reading USERS.SUP" "Writing to .DAT file"
    "Creating display screens")
  panel_rows=("1:$banner")
  for row in 3 4 5 6; do
    step=$([ $((row - 2)) = "$1" ] && echo 91 || echo 97)
    panel_rows+=("$row:{$step;40}$marker{93;40} ${texts[row - 3]}")
  done
}

# 1. A normal run: the banner, and the panel with step 4 current.
make_board "$work/board"
start_pane normal "$work/board" sh -c '"$0" /L; echo $? >../normal.status; '"$probe" "$program"
if wait_until "the normal run to end" pane_done normal; then
  capture normal "$work/normal.txt"
  panel 4
  expect_screen "normal run" "$work/normal.txt" \
    "${panel_rows[@]}" \
    "7:*"
  [ "$(cat "$work/normal.status")" = 0 ] || fail "the normal run's exit status is not 0"
  [ -f "$work/board/MSGALL.BBS" ] || fail "the normal run wrote no MSGALL.BBS"
fi

# 1b. Sorting through an outside interpreter: its output starts at row 7, column 1, in the
# panel's colours, where the cursor stood after the last redraw, and step 4's redraw rewrites
# rows 3 to 6 only. The run ends with the cursor on row 7 again, below the panel.
make_board "$work/sorted" "" 1
printf '#!/bin/sh\nprintf "sort: %%s\\n" "$2"\n' >"$work/sorter"
chmod +x "$work/sorter"
start_pane sorted "$work/sorted" sh -c 'COMSPEC="$1" "$0" /L; '"$probe" "$program" "$work/sorter"
if wait_until "the sorted run to end" pane_done sorted; then
  capture sorted "$work/sorted.txt"
  panel 4
  expect_screen "sorted run" "$work/sorted.txt" \
    "${panel_rows[@]}" \
    "7:*{93;40}ort: RENAME 1.DAT 1.BAK"
fi

# fatal_on_terminal NAME DIRECTORY END_ROW ROW:TEXT...: runs the program in DIRECTORY, where it
# ends with a fatal error, and checks that the screen shows exactly these rows while it waits
# for a key, that it waits, that one key (not echoed) ends it with status 0, and that the
# terminal is then in its normal mode with its default attributes and the cursor at column 1 of
# END_ROW. Keys typed before the program starts are pending when the prompt appears; they must
# be discarded, not taken as the key.
fatal_on_terminal() {
  local name=$1 dir=$2 end_row=$3
  shift 3
  start_pane "$name" "$dir" sh -c \
    'while [ ! -e ../'"$name"'.go ]; do sleep 0.05; done
     "$0"; echo $? >../'"$name"'.status; stty -a >../'"$name"'.stty; '"$probe" "$program"
  tmux_ send-keys -t "$name" abc
  wait_until "$name: the early keys to be echoed" screen_shows "$name" abc || return
  touch "$work/$name.go"
  wait_until "$name: the key prompt" screen_shows "$name" "$prompt" || return
  # The program waits in its read of the key, past its pause, with the early keys discarded (a
  # read with a key pending would have returned at once); or it did not wait and has ended.
  local pid
  pid=$(program_in "$name")
  key_read_or_end() { look_at "$name"; [ -z "$pid" ] || reads_key "$pid" || pane_done "$name"; }
  wait_until "$name: the read of the key, or the end" key_read_or_end || return
  if [ -z "$pid" ] || pane_done "$name"; then
    fail "$name: the program did not wait for a key"
    return
  fi
  capture "$name" "$work/$name.waiting.txt"
  expect_screen "$name: waiting for a key" "$work/$name.waiting.txt" "$@"
  tmux_ send-keys -t "$name" x
  wait_until "$name: the program to end after one key" pane_done "$name" || return
  capture "$name" "$work/$name.txt"
  expect_screen "$name: after the key" "$work/$name.txt" "$@" "$end_row:*"
  [ "$(cat "$work/$name.status")" = 0 ] || fail "$name: the exit status is not 0"
  expect_mode_on "$work/$name.stty" icanon echo isig
}

# 2. A fatal error before the panel is drawn (no KELVAN.CFG): the report where the cursor
# stood, below the banner, the line of its cause (standard error) below it, and the key
# prompt, all in the terminal's default colours rather than the banner's black on black.
mkdir -p "$work/empty"
fatal_on_terminal fatal "$work/empty" 7 "1:$banner" "3:$report" "4:$cause" "6:$prompt"

# 3. A fatal error after the panel is drawn (ScreenDir names a missing directory): the report
# below the panel in the default colours, not in the yellow of the step texts.
make_board "$work/screenless" 'MISSING\'
panel 4
fatal_on_terminal screenless "$work/screenless" 12 \
  "${panel_rows[@]}" \
  "8:Path not found in module KLV      at address 1C4A:0510" \
  "9:kelvanir: cannot open MISSING\\MSGALL.BBS for writing: No such file or directory" \
  "11:$prompt"

# 4. Signals. Whatever signal ends or stops the program, during the panel or at the key prompt,
# it first gives the terminal back: its modes, the default attributes, and the cursor at column
# 1 below what was drawn (below the prompt's line at the key prompt); an ending signal then ends
# the program as that signal does. The program is the pane's shell's one child.

# The pane's shell records the status, the terminal's modes and (by the probe) the cursor and
# attributes after the program. The program runs as a job-control shell starts it: in a process
# group of its own in the foreground, under a parent in the same session (a group without one
# would never stop); the parent, a small Perl wrapper, gives its status as a shell does (128 +
# the signal), without ending itself or printing a word when the program was killed. (Its last
# statement has no ";": tmux takes an argument that ends in one as the end of its command.)
foreground_job='use POSIX;
  my $pid = fork() // exit 127;
  if ($pid == 0) {
    setpgid(0, 0); $SIG{TTOU} = "IGNORE"; tcsetpgrp(0, getpgrp()); $SIG{TTOU} = "DEFAULT";
    exec @ARGV or POSIX::_exit(127);
  }
  waitpid($pid, 0);
  exit(WIFSIGNALED($?) ? 128 + WTERMSIG($?) : WEXITSTATUS($?))'
# start_signal_pane NAME DIRECTORY TAIL [PREFIX...]: runs PREFIX (a command that runs the program
# in its own process, such as env) with the program and TAIL.
start_signal_pane() {
  local name=$1 dir=$2 tail=$3
  shift 3
  start_pane "$name" "$dir" sh -c 'job=$1; shift; perl -e "$job" "$@" "$0" '"$tail"'
    echo $? >../'"$name"'.status
    stty -a >../'"$name"'.stty; '"$probe" "$program" "$foreground_job" "$@"
}
job_in() { child_of "$(program_in "$1")"; }

# wait_done NAME: waits for the pane's command to end; shows the screen if it does not.
wait_done() {
  wait_until "$1: the program to end" pane_done "$1" && return
  capture "$1" "$work/$1.txt"
  echo "$1: the screen then:"
  cat -v "$work/$1.txt"
  echo "status: $(cat "$work/$1.status" 2>&1)"
  return 1
}

expect_after_signal() {
  local name=$1 status=$2
  shift 2
  wait_done "$name" || return
  capture "$name" "$work/$name.txt"
  expect_screen "$name" "$work/$name.txt" "$@"
  [ "$(cat "$work/$name.status")" = "$status" ] ||
    fail "$name: exit status $(cat "$work/$name.status"), not $status"
  expect_mode_on "$work/$name.stty" icanon echo isig
}

ending_signals="INT:130 TERM:143 HUP:129 USR1:138"

# 4a. At the key prompt (no KELVAN.CFG: the report at row 3, its cause at row 4, the prompt at
# row 6).
for entry in $ending_signals TSTP:0; do
  mkdir -p "$work/key-${entry%%:*}"
  start_signal_pane "key-${entry%%:*}" "$work/key-${entry%%:*}" ""
done
# Each signal comes while the program reads the key, past its own pause.
job_reads_key() { look_at "$1"; local pid; pid=$(job_in "$1") && [ -n "$pid" ] && reads_key "$pid"; }
for entry in $ending_signals TSTP:0; do
  wait_until "key-${entry%%:*}: the read of the key" job_reads_key "key-${entry%%:*}"
done
for entry in $ending_signals; do
  pid=$(job_in "key-${entry%%:*}")
  [ -n "$pid" ] && kill "-${entry%%:*}" "$pid"
done
for entry in $ending_signals; do
  expect_after_signal "key-${entry%%:*}" "${entry#*:}" "1:$banner" "3:$report" "4:$cause" "6:$prompt" \
    "7:*"
done
# SIGTSTP gives the modes back while the program is stopped, and SIGCONT takes them again, so
# that the prompt still takes one key without echo.
pid=$(job_in key-TSTP)
tty=$(tmux_ display-message -p -t key-TSTP '#{pane_tty}')
kill -TSTP "$pid"
if wait_until "key-TSTP: the program to stop" is_stopped "$pid"; then
  stty -a -F "$tty" >"$work/key-TSTP.stopped.stty"
  expect_mode_on "$work/key-TSTP.stopped.stty" icanon echo isig
  kill -CONT "$pid"
  prompt_modes() { stty -a -F "$tty" | tr ' ;' '\n\n' | grep -qx -- -icanon; }
  wait_until "key-TSTP: the key prompt's modes taken again after SIGCONT" prompt_modes
  tmux_ send-keys -t key-TSTP x
  expect_after_signal key-TSTP 0 "1:$banner" "3:$report" "4:$cause" "6:$prompt" "8:*"
fi

# 4b. During the panel: each run is held in its scan, at the second conference's read of
# USERS.SUP (a preloaded open(2) waits there until the test removes the file it writes), so
# that the signal surely comes while the panel is drawn, with step 2 current and the cursor
# and colours where its redraw left them.
make_board "$work/four"
cat "$work/four/MCONF.DAT" "$work/four/MCONF.DAT" "$work/four/MCONF.DAT" "$work/four/MCONF.DAT" \
  >"$work/four/MCONF.4" && mv "$work/four/MCONF.4" "$work/four/MCONF.DAT"
truncate -s 40 "$work/four/USERS.SUP" # every AccessFlag 0: steps 1 and 2 only
for entry in $ending_signals TSTP:0; do
  name="panel-${entry%%:*}"
  mkdir -p "$work/$name"
  cp "$work/four/"*.* "$work/$name/"
  start_signal_pane "$name" "$work/$name" "/L" env LD_PRELOAD="$hold_open" \
    KELVANIR_HOLD_NAME=USERS.SUP KELVANIR_HOLD_COUNT=2 KELVANIR_HOLD_FILE="$work/$name.held"
done
# held_in_scan NAME: waits until the pane's program is held; prints its process id.
held_in_scan() {
  local name=$1 pid
  is_held() { [ -s "$work/$name.held" ]; }
  wait_until "$name: the program held in its scan" is_held || return 1
  pid=$(head -n 1 "$work/$name.held")
  [ "$pid" = "$(job_in "$name")" ] || fail "$name: process $pid is held, not the program"
  echo "$pid"
}
panel 2
held_rows=("${panel_rows[@]}")
for entry in $ending_signals; do
  name="panel-${entry%%:*}"
  pid=$(held_in_scan "$name") || continue
  kill "-${entry%%:*}" "$pid"
  expect_after_signal "$name" "${entry#*:}" "${held_rows[@]}" "7:*"
done
# SIGTSTP during the panel: the cursor goes below the panel while the program is stopped; the
# shell may then write over the panel, so once continued the program redraws every cell, and
# the run ends with exactly the screen of a normal run.
name=panel-TSTP
if pid=$(held_in_scan "$name"); then
  kill -TSTP "$pid"
  if wait_until "$name: the stop on SIGTSTP" is_stopped "$pid"; then
    at_row_7() { cursor_at "$name" 6,0; }
    wait_until "$name: the cursor at row 7, column 1 while stopped" at_row_7
    printf '\033[3;2HSHELL OUTPUT\033[4;1HX\033[7;1H' >"$(tmux_ display-message -p -t "$name" '#{pane_tty}')"
    kill -CONT "$pid"
    rm -f "$work/$name.held"
    panel 4
    expect_after_signal "$name" 0 \
      "${panel_rows[@]}" \
      "7:*"
  fi
fi

# 4c. A signal while an outside interpreter sorts ends the interpreter too (it runs in a process
# group of its own, so the signal itself does not reach it), and gives the terminal back: the
# default attributes, and the cursor where the interpreter's output would follow, row 7.
make_board "$work/sorting" "" 1
printf '#!/bin/sh\necho $$ >../sorting.interpreter\nexec sleep 60\n' >"$work/sleeper"
chmod +x "$work/sleeper"
start_pane sorting "$work/sorting" sh -c 'COMSPEC="$2" perl -e "$1" "$0" /L
  echo $? >../sorting.status; stty -a >../sorting.stty; '"$probe" "$program" "$foreground_job" \
  "$work/sleeper"
interpreter_started() { [ -s "$work/sorting.interpreter" ]; }
interpreter_gone() { ! kill -0 "$(cat "$work/sorting.interpreter")" 2>/dev/null; }
if wait_until "sorting: the interpreter to start" interpreter_started; then
  kill -TERM "$(job_in sorting)"
  panel 3
  expect_after_signal sorting 143 \
    "${panel_rows[@]}" \
    "7:*"
  wait_until "sorting: the interpreter to end with the program" interpreter_gone
fi

# 5. Output redirected to a file, input still the terminal: no banner, no panel, no escape
# sequence and no key prompt; a fatal run's file holds the report's bytes and nothing else, and
# its cause shows on the terminal, which is still standard error.
mkdir -p "$work/redirected"
make_board "$work/redirected/board"
mkdir -p "$work/redirected/empty"
start_pane redirected "$work/redirected" sh -c \
  'cd board && "$0" /L >../normal.out; echo $? >../normal.status
   cd ../empty && "$0" >../fatal.out; echo $? >../fatal.status; '"$probe" "$program"
if wait_until "the redirected runs to end without a key" pane_done redirected; then
  capture redirected "$work/redirected.txt"
  expect_screen "redirected runs" "$work/redirected.txt" "1:$cause" "2:*"
  : >"$work/nothing"
  expect_file "redirected normal run" "$work/nothing" "$work/redirected/normal.out"
  printf '\r\n%s\r\n' "$report" >"$work/report.bin"
  expect_file "redirected fatal run" "$work/report.bin" "$work/redirected/fatal.out"
  [ "$(cat "$work/redirected/normal.status")" = 0 ] || fail "redirected normal run: status not 0"
  [ "$(cat "$work/redirected/fatal.status")" = 0 ] || fail "redirected fatal run: status not 0"
fi

# 6. Input redirected, output still the terminal: the report is shown, in the default colours,
# but nothing is awaited.
mkdir -p "$work/inputless"
start_pane inputless "$work/inputless" sh -c \
  '"$0" </dev/null; echo $? >../inputless.status; '"$probe" "$program"
if wait_until "the run without terminal input to end without a key" pane_done inputless; then
  capture inputless "$work/inputless.txt"
  expect_screen "input redirected" "$work/inputless.txt" "1:$banner" "3:$report" "4:$cause" \
    "5:*"
  [ "$(cat "$work/inputless.status")" = 0 ] || fail "input redirected: the exit status is not 0"
fi

# 7. A terminal whose locale does not use UTF-8 gets the marker as the raw byte 254, as on a
# code page 437 console. The pane's output is recorded from the moment the program starts.
make_board "$work/raw"
start_pane raw "$work/raw" sh -c \
  'while [ ! -e go ]; do sleep 0.05; done; LANG=C LC_ALL=C "$0" /L; printf "<end>"' "$program"
tmux_ pipe-pane -t raw "cat >'$work/raw.out'"
touch "$work/raw/go"
raw_output_complete() { grep -qF '<end>' "$work/raw.out" 2>/dev/null; }
if wait_until "the run without UTF-8 to end" raw_output_complete; then
  LC_ALL=C grep -q $'\376' "$work/raw.out" || fail "without UTF-8 the marker is not byte 254"
  LC_ALL=C grep -q "$marker" "$work/raw.out" && fail "without UTF-8 the marker is U+25A0"
fi

# 8. One run at a time in a directory. A run that finds the directory's lock held (here by
# flock(1), as another run holds it) says so on the row below the banner, in the default
# colours, waits, and runs once the lock is free; the panel comes below the line.
make_board "$work/locked"
waiting='kelvanir: another run is working in this directory; this one waits until it ends'
flock "$work/locked" sh -c ': >"$1.held"; i=0
  while [ ! -e "$1.free" ] && [ $i -lt 1200 ]; do i=$((i + 1)); sleep 0.05; done' sh \
  "$work/locked" &
holder=$!
if wait_until "the lock to be held" test -e "$work/locked.held"; then
  start_pane locked "$work/locked" sh -c '"$0" /L; echo $? >../locked.status; '"$probe" "$program"
  if wait_until "locked: the line of the waiting run" screen_shows locked "$waiting"; then
    capture locked "$work/locked.waiting.txt"
    expect_screen "locked: waiting" "$work/locked.waiting.txt" "1:$banner" "2:$waiting"
    [ -e "$work/locked/MSGALL.BBS" ] && fail "locked: the waiting run wrote MSGALL.BBS"
  fi
  : >"$work/locked.free"
  if wait_until "locked: the run to end" pane_done locked; then
    capture locked "$work/locked.txt"
    panel 4
    expect_screen "locked: after the wait" "$work/locked.txt" "${panel_rows[@]}" "2:$waiting" \
      "7:*"
    [ -f "$work/locked/MSGALL.BBS" ] || fail "locked: the run wrote no MSGALL.BBS after the wait"
  fi
fi
: >"$work/locked.free"
wait "$holder"

# 9. A run waiting at the key prompt holds no lock: another run in its directory is never kept
# waiting by a sysop who has not come back to the terminal.
make_board "$work/prompting" 'MISSING\'
start_pane prompting "$work/prompting" sh -c '"$0"; '"$probe" "$program"
if wait_until "prompting: the key prompt" screen_shows prompting "$prompt"; then
  pid=$(program_in prompting)
  if wait_until "prompting: the read of the key" reads_key "$pid"; then
    flock -n "$work/prompting" true || fail "prompting: the run at the key prompt holds the lock"
    (cd "$work/prompting" && timeout 30 "$program" --exit-status </dev/null \
      >../prompting.second 2>&1)
    status=$?
    [ $status = 2 ] || fail "prompting: a second run ended with status $status, not 2"
    grep -qF "Path not found in module KLV      at address 1C4A:0510" "$work/prompting.second" ||
      fail "prompting: the second run did not end with its report: $(cat "$work/prompting.second")"
  fi
  tmux_ send-keys -t prompting x
  wait_until "prompting: the program to end after one key" pane_done prompting
fi

# 10. A run asked for its exit status and its summary, on a terminal: the summary line comes
# below the report's cause and above the key prompt, and the status after the key is 2.
make_board "$work/summed" 'MISSING\'
start_pane summed "$work/summed" sh -c \
  '"$0" --exit-status --summary; echo $? >../summed.status; '"$probe" "$program"
if wait_until "summed: the key prompt" screen_shows summed "$prompt"; then
  pid=$(program_in summed)
  if wait_until "summed: the read of the key" reads_key "$pid"; then
    capture summed "$work/summed.waiting.txt"
    sed -n 8p "$work/summed.waiting.txt" | grep -qxF \
      "Path not found in module KLV      at address 1C4A:0510" ||
      fail "summed: row 8 is not the report: $(sed -n 8p "$work/summed.waiting.txt")"
    # The line has 81 characters: its last one wraps to row 11.
    sed -n '10,11p' "$work/summed.waiting.txt" | tr -d '\n' | grep -qxE \
      '[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} kelvanir: ended with the report "Path not found" at 1C4A:0510' ||
      fail "summed: rows 10 and 11 are not the summary: $(sed -n '10,11p' "$work/summed.waiting.txt")"
    sed -n 13p "$work/summed.waiting.txt" | grep -qxF "$prompt" ||
      fail "summed: row 13 is not the key prompt: $(sed -n 13p "$work/summed.waiting.txt")"
  fi
  tmux_ send-keys -t summed x
  if wait_until "summed: the program to end after one key" pane_done summed; then
    [ "$(cat "$work/summed.status")" = 2 ] ||
      fail "summed: the exit status is $(cat "$work/summed.status"), not 2"
  fi
fi

if [ $failures -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all terminal checks passed"
