#!/usr/bin/env bash
# The start a new reader meets, under a virtual display: the installed program (a copy in a folder of its own)
# opening a picture by path shows it at once, without the publisher's splash, captioned by the picture's
# file; the window's size and place are kept for the next start, and a place on a screen that is gone opens
# on the one there is. A publication folder's own start still shows its splash, with nothing of another
# colour under its picture while the gauge fills.
set -euo pipefail
source "$(dirname "$0")/../support/xvfb.sh"
if [[ -z "${LUMORA_START_DISPLAY:-}" ]]; then
  wholeUnderXvfb LUMORA_START_DISPLAY 300 1024x768x24 bash "$0" "$@"
  exit $?
fi
lumora=$1
dir=$(mktemp -d)
pid=
trap 'stop; rm -rf "$dir"' EXIT
fail() { echo "$*"; exit 1; }
export XDG_CONFIG_HOME=$dir/config SDL_AUDIODRIVER=dummy
mkdir -p "$dir/bin" "$dir/_images" "$dir/pub"
cp "$lumora" "$dir/bin/lumora"
convert -size 40x30 xc:'#3060c0' "$dir/_images/pic.png"

visible() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1 || true; }
# start PROGRAM ARGS...: the program in the background; $win is its main window once it shows. The splash
# must not come first.
start() {
  "$@" 2>"$dir/err" &
  pid=$!
  win=
  for _ in $(seq 600); do
    [[ -z "$(visible '^About$')" ]] || fail "the splash was shown for: ${*:2}"
    win=$(visible ' :: ')
    [[ -n "$win" ]] && return 0
    sleep 0.1
  done
  cat "$dir/err"
  fail "no window for: ${*:2}"
}
# place: "X Y WIDTH HEIGHT" of the main window
place() {
  xdotool getwindowgeometry "$win" |
    awk '/Position/ { split($2, p, ","); x = p[1]; y = p[2] } /Geometry/ { split($2, s, "x"); print x, y, s[1], s[2] }'
}
settle() {  # settle 'X Y W H' WHEN: the main window reaches that place within five seconds
  for _ in $(seq 50); do [[ "$(place)" == "$1" ]] && return 0; sleep 0.1; done
  fail "$2: the window is at $(place), not $1"
}
# moveTo X Y W H: the reader puts the window there (again, should the program still be placing it itself
# while it starts under the sanitizers)
moveTo() {
  for _ in $(seq 25); do
    xdotool windowsize "$win" "$3" "$4" windowmove "$win" "$1" "$2"
    sleep 0.2
    [[ "$(place)" == "$*" ]] && return 0
  done
  fail "the window could not be moved: it is at $(place)"
}

# --- A picture by path: no splash, named by its file; the place the reader gives the window is kept. ---
start "$dir/bin/lumora" "$dir/_images/pic.png"
caption=$(xdotool getwindowname "$win")
[[ "$caption" == "_images :: pic.png" ]] || fail "the picture's caption is \"$caption\""
moveTo 130 95 520 410
sleep 0.5
settle "130 95 520 410" "moved by the reader"
stop
grep -q '^\[Window\]' "$dir/config/lumora/lumora.ini" || fail "no window place kept: $(cat "$dir/config/lumora/lumora.ini")"
start "$dir/bin/lumora"
settle "130 95 520 410" "the next start"
stop
echo "window place kept"

# --- Kept on a screen that is gone: on this one, whole. ---
sed -i -e 's/^Left=.*/Left=3000/' -e 's/^Top=.*/Top=2000/' "$dir/config/lumora/lumora.ini"
start "$dir/bin/lumora"
read -r x y w h < <(place)
((x >= 0 && y >= 0 && x + w <= 1024 && y + h <= 768)) || fail "the window opened at $x,$y (${w}x$h), off the screen"
[[ "$w $h" == "520 410" ]] || fail "the window's size changed to ${w}x$h"
stop
echo "a place off the screen opens on it"

# --- A publication folder's own start: the splash, its gauge's groove of the splash's own grey. ---
cp "$lumora" "$dir/pub/lumora"
printf '<HTML><HEAD><TITLE>Demo</TITLE></HEAD><BODY><P>Hello</P></BODY></HTML>' >"$dir/pub/index.htm"
"$dir/pub/lumora" 2>"$dir/err" &
pid=$!
splash=
for _ in $(seq 600); do splash=$(visible '^About$') && [[ -n "$splash" ]] && break; sleep 0.1; done
[[ -n "$splash" ]] || { cat "$dir/err"; fail "the publication folder's start shows no splash"; }
sleep 1.5
read -r sx sy sw sh < <(xdotool getwindowgeometry "$splash" |
  awk '/Position/ { split($2, p, ","); x = p[1]; y = p[2] } /Geometry/ { split($2, s, "x"); print x, y, s[1], s[2] }')
import -window root -crop "${sw}x16+${sx}+$((sy + sh - 16))" "$dir/strip.png"
white=$(convert "$dir/strip.png" -fill black +opaque '#FFFFFF' -fill white -opaque '#FFFFFF' -format "%[fx:mean*w*h]" info: |
  cut -d. -f1)
((white == 0)) || { cp "$dir/strip.png" /tmp/start-up-splash-strip.png; fail "a white strip under the splash ($white pixels)"; }
stop
echo "start up: ok"
