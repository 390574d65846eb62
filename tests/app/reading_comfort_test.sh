#!/usr/bin/env bash
# Reading comfort in the real program under a virtual display: Ctrl+plus three times (110, 125, 150 %) draws a
# coloured box 1.5 times as large and the status bar says 150%; Ctrl+0 gives it back its size; the publication
# opens again at the zoom it was left at. More > Reading theme > Night turns the page dark with light text.
# Then, started with QT_SCALE_FACTOR=2, the page is drawn at the screen's resolution: its text has detail
# that the 1x screenshot doubled does not have, while its box is exactly twice as large. At a ratio of 1.5
# lines scrolled by moving the screen's pixels show what the page painted anew shows: no seams.
set -euo pipefail
source "$(dirname "$0")/../support/xvfb.sh"
if [[ -z "${LUMORA_COMFORT_DISPLAY:-}" ]]; then
  wholeUnderXvfb LUMORA_COMFORT_DISPLAY 240 1024x768x24 bash "$0" "$@"
  exit $?
fi
lumora=$1
dir=$(mktemp -d)
pid=
trap 'stop; rm -rf "$dir"' EXIT
fail() { echo "$*"; [[ -f "$dir/screen.png" ]] && cp "$dir/screen.png" /tmp/reading-comfort-failed.png; exit 1; }
export XDG_CONFIG_HOME=$dir/config XDG_CACHE_HOME=$dir/cache SDL_AUDIODRIVER=dummy
unset QT_QPA_PLATFORM  # the real display under test, whatever the caller runs Qt on
mkdir -p "$dir/book" "$dir/config/lumora"
printf '[Form]\nNoSplash=1\n' >"$dir/config/lumora/lumora.ini"
printf '<HTML><HEAD><TITLE>Box</TITLE></HEAD><BODY style="margin: 8px; background: white; color: black">%s%s</BODY></HTML>' \
  '<DIV style="width: 100px; height: 40px; background: #FF00FF"></DIV>' \
  '<P style="font-size: 16px">The quick brown fox jumps over the lazy dog.</P>' >"$dir/book/index.htm"

report=$dir/err
source "$(dirname "$0")/../support/reported_components.sh"
click() { xdotool mousemove "$1" "$2" click 1; }
start() {
  : >"$dir/err"
  LUMORA_REPORT_COMPONENTS=1 "$@" "$lumora" "$dir/book" 2>"$dir/err" &
  pid=$!
  for _ in $(seq 300); do hasLine "component ToolButton3" && break; sleep 0.1; done
  waitFor "the window is shown" 'hasLine "component ToolButton3"'
  win=$(xdotool search --sync --name '^book' | head -1)
  xdotool windowfocus --sync "$win"
  sleep 0.5
}
screen() { import -window root "$dir/screen.png"; }
# box: "WIDTH HEIGHT" of the magenta pixels on the screen.
box() {
  screen
  convert "$dir/screen.png" -fill black +opaque '#FF00FF' -fill white -opaque '#FF00FF' -trim -format '%w %h' info:
}
# at: "X Y" of the box's top left corner on the last screenshot.
at() {
  convert "$dir/screen.png" -fill black +opaque '#FF00FF' -fill white -opaque '#FF00FF' -trim \
    -format '%[fx:page.x] %[fx:page.y]\n' info:
}
waitBox() {  # waitBox "W H": the box reaches that size within five seconds
  for _ in $(seq 50); do [[ "$(box)" == "$1" ]] && return 0; sleep 0.1; done
  fail "the box is $(box), not $1"
}

start env
waitBox "100 40"
for _ in 1 2 3; do xdotool key --window "$win" ctrl+plus; done
waitBox "150 60"
waitFor "the status bar shows the zoom" '[[ "$(value ZoomLabel)" == "150%" ]]'
echo "ctrl+plus three times: box 150 x 60, status bar $(value ZoomLabel)"
xdotool key --window "$win" ctrl+0
waitBox "100 40"
xdotool key --window "$win" ctrl+minus
waitBox "90 36"
echo "ctrl+0: 100 x 40; ctrl+minus: 90 x 36"
stop
start env
waitBox "90 36"
echo "opened again at 90 %"
xdotool key --window "$win" ctrl+0
waitBox "100 40"

# Night from the More menu: the page's white turns near black and its black text light.
read -r x0 y0 < <(at)
mark
click $(center ToolButton8)
waitFor "the More menu opens" 'test -n "$(menuItem "Reading theme")"'
click $(menuItem "Reading theme")
waitFor "the theme menu opens" 'test -n "$(menuItem Night)"'
click $(menuItem Night)
sleep 0.5
screen
# The text line below the box, with the page around it.
convert "$dir/screen.png" -crop "400x40+$((x0 + 0))+$((y0 + 45))" +repage "$dir/night.png"
dark=$(convert "$dir/night.png" -format '%[fx:int(255*minima.intensity)]' info:)
light=$(convert "$dir/night.png" -format '%[fx:int(255*maxima.intensity)]' info:)
echo "night: background $dark, text up to $light"
((dark < 40)) || fail "the page is not dark under Night ($dark)"
((light > 150)) || fail "the text is not light under Night ($light)"
stop

# A device pixel ratio of 2: the same layout, drawn twice as large at the screen's own resolution.
printf '[Form]\nNoSplash=1\n' >"$dir/config/lumora/lumora.ini"
start env
waitBox "100 40"
read -r x1 y1 < <(at)
convert "$dir/screen.png" -crop "400x80+$x1+$y1" +repage "$dir/one.png"
stop
start env QT_SCALE_FACTOR=2
waitBox "200 80"
read -r x2 y2 < <(at)
convert "$dir/screen.png" -crop "800x160+$x2+$y2" +repage "$dir/two.png"
convert "$dir/one.png" -filter point -resize 200% "$dir/doubled.png"
# Text at ratio 2 is drawn at device pixels, not the 1x text doubled; everything else is where it was.
differing=$(compare -metric AE "$dir/two.png" "$dir/doubled.png" null: 2>&1 || true)
echo "ratio 2: $differing pixels differ from the 1x picture doubled"
((differing > 100)) || fail "the text at ratio 2 is the 1x text doubled ($differing pixels differ)"
stop

# Ratio 1.5: Down moves the page by shifting its pixels (16 pixels, 24 on the screen); a zoom there and back
# paints it all anew at the same place, and nothing differs.
filler=$(for i in $(seq 80); do printf '<P>Line %d of a long page, to scroll through.</P>' "$i"; done)
printf '<HTML><HEAD><TITLE>Long</TITLE></HEAD><BODY>%s</BODY></HTML>' "$filler" >"$dir/book/index.htm"
start env QT_SCALE_FACTOR=1.5
read -r vx vy vw vh < <(geometry FrameViewer1)
for _ in 1 2 3 4 5; do xdotool key --window "$win" Down; done
sleep 0.5
screen
convert "$dir/screen.png" -crop "$((vw * 3 / 2 - 40))x$((vh * 3 / 2 - 40))+$((vx * 3 / 2 + 10))+$((vy * 3 / 2 + 10))" +repage \
  "$dir/shifted.png"
xdotool key --window "$win" ctrl+plus
sleep 0.3
xdotool key --window "$win" ctrl+minus
sleep 0.5
screen
convert "$dir/screen.png" -crop "$((vw * 3 / 2 - 40))x$((vh * 3 / 2 - 40))+$((vx * 3 / 2 + 10))+$((vy * 3 / 2 + 10))" +repage \
  "$dir/full.png"
seams=$(compare -metric AE "$dir/shifted.png" "$dir/full.png" null: 2>&1 || true)
echo "ratio 1.5: $seams pixels differ between the shifted and the fully painted page"
[[ "$seams" == "0" ]] || fail "scrolling at ratio 1.5 leaves seams ($seams pixels differ)"
echo "reading comfort: ok"
