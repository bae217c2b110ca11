# Sourced first by the stages that run Windows programs under Wine (.ci/windows, .ci/package),
# before they change directory: runs the stage again with the address space laid out the same
# way at every start (setarch -R), which every process it starts inherits, Wine's included.
#
# Wine's loader must map one page at the fixed address 0x7ffe0000. With the layout randomized, a
# new process's heap starts anywhere in a gigabyte above the loader and now and then covers that
# page; the process then ends at once without a word (a test "Failed 0.00 sec" with no output,
# or error 1359 from the CreateProcess that started it). With the layout fixed, the heap starts
# just above the loader, far below that page. The test builds' emulator does the same
# (cmake/mingw-w64-x86_64.cmake), so that a plain ctest runs that way too.
if (($(printf '%d' "0x$(cat /proc/self/personality)") & 0x0040000)); then
  :  # the layout is fixed already
elif setarch -R true 2>/dev/null; then
  exec setarch -R "$0" "$@"
else
  echo "== setarch -R is refused here: a Wine process may now and then fail to start"
fi
