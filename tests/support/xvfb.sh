# Sourced by the end-to-end scripts: the real program under a virtual display of its own.

# underXvfb LOG SCREEN COMMAND...: COMMAND under `xvfb-run -a` on a WIDTHxHEIGHTxDEPTH screen, for at most a
# minute, what it prints kept in LOG (Xvfb's own messages in LOG.xvfb). xvfb-run takes the first display
# whose lock is free, and the server of the run before may still hold its socket: when Xvfb fails to start,
# the run is tried once more. The answer is COMMAND's.
underXvfb() {
  local log=$1 screen=$2 attempt rc
  shift 2
  for attempt in 1 2; do
    rc=0
    timeout 60 xvfb-run -a -e "$log.xvfb" -s "-screen 0 $screen" "$@" >"$log" 2>&1 || rc=$?
    grep -q 'Xvfb failed to start' "$log" || return "$rc"
  done
  return "$rc"
}

# printRun LOG: the end of what a run printed, so a failed check shows why the program gave no picture.
printRun() {
  echo "--- the program printed:"
  tail -20 "$1"
  if [[ -s "$1.xvfb" ]]; then
    echo "--- Xvfb printed:"
    tail -5 "$1.xvfb"
  fi
}
