# Sourced by the end-to-end scripts: the real program under a virtual display of its own.

# A display number to start looking from: `xvfb-run -a` takes the first display whose lock file is free,
# and the server of the run just before, still closing, can answer on the number it frees (the program then
# "could not connect to display"). Starting each run from a number of its own keeps runs apart.
freshDisplay() { echo $((100 + RANDOM % 900)); }

# xvfbTries SECONDS LOG SCREEN COMMAND...: COMMAND under a virtual WIDTHxHEIGHTxDEPTH screen of its own, for
# at most SECONDS, what it prints kept in LOG (Xvfb's own messages in LOG.xvfb). A run that found no working
# display (Xvfb did not start, or the program could not connect to it: two runs may pick one number at once)
# is tried once more on another number. The answer is COMMAND's. The server does not reset when its last
# client leaves (-noreset): while it resets it refuses connections, and a script that closes the program and
# starts it again would find no display.
xvfbTries() {
  local seconds=$1 log=$2 screen=$3 attempt rc
  shift 3
  for attempt in 1 2; do
    rc=0
    timeout "$seconds" xvfb-run -a -n "$(freshDisplay)" -e "$log.xvfb" -s "-screen 0 $screen -noreset" "$@" >"$log" 2>&1 ||
      rc=$?
    grep -q -e 'Xvfb failed to start' -e 'could not connect to display' "$log" || return "$rc"
  done
  return "$rc"
}

# underXvfb LOG SCREEN COMMAND...: one run of the program, for at most a minute (see xvfbTries).
underXvfb() { xvfbTries 60 "$@"; }

# wholeUnderXvfb FLAG SECONDS SCREEN COMMAND...: COMMAND (the script itself, run again) with FLAG=1 in its
# environment, so that it knows it is there, under a display of its own (see xvfbTries). What it printed
# follows; the answer is COMMAND's.
wholeUnderXvfb() {
  local flag=$1 seconds=$2 screen=$3 log rc=0
  shift 3
  log=$(mktemp)
  xvfbTries "$seconds" "$log" "$screen" env "$flag=1" "$@" || rc=$?
  cat "$log"
  rm -f "$log" "$log.xvfb"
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

# stop: the program started in the background (its pid in $pid) is asked to close, and killed when it has
# not closed within five seconds; $pid is emptied.
stop() {
  [[ -n "${pid:-}" ]] || return 0
  kill "$pid" 2>/dev/null || true
  for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=
}
