# Sourced first by the stages that run Windows programs under Wine (.ci/windows, .ci/package),
# before they change directory: runs the stage again with the address space laid out the same
# way at every start (setarch -R), which every process it starts inherits, Wine's included, as
# the test builds' emulator runs every test (cmake/mingw-w64-x86_64.cmake says why: a process
# whose heap happens to cover the page Wine's loader needs ends at once without a word).
if (($(printf '%d' "0x$(cat /proc/self/personality)") & 0x0040000)); then
  :  # the layout is fixed already
elif setarch -R true 2>/dev/null; then
  exec setarch -R "$0" "$@"
else
  echo "== setarch -R is refused here: a Wine process may now and then fail to start"
fi

# winePrefix DIR: Wine in a prefix of the stage's own in DIR (made when missing), with no debug
# output and no Mono or Gecko installer on a fresh prefix.
winePrefix() {
  export WINEPREFIX=$1
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml="
  mkdir -p "$WINEPREFIX"
}
