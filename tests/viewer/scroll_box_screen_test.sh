#!/usr/bin/env bash
# A code listing in a box that scrolls (overflow: auto) on a page of today, in the real program under a
# virtual display: Shift and the wheel over the box scroll the box (its picture changes: the ends of its
# long lines come into view) while the page around it stays where it was; the wheel over the box scrolls
# the box down, the page still in place; the wheel beside the box scrolls the page.
set -euo pipefail
source "$(dirname "$0")/../support/xvfb.sh"
if [[ -z "${LUMORA_SCROLL_DISPLAY:-}" ]]; then
  wholeUnderXvfb LUMORA_SCROLL_DISPLAY 180 1024x768x24 bash "$0" "$@"
  exit
fi
lumora=$1 html=$2
dir=$(mktemp -d)
pid=
trap 'stop; rm -rf "$dir"' EXIT
fail() { echo "$*"; exit 1; }

# The box's border box: 402 x 122 at (20, 20); below it, from y 160 on, the page's paragraphs.
{
  printf '<!DOCTYPE html><html><head><title>Scroll box</title><style>body{margin:0;padding:20px;font:16px sans-serif}'
  printf 'pre{overflow:auto;width:400px;height:120px;margin:0 0 18px;border:1px solid #000;background:#eef}</style>'
  printf '</head><body><pre>'
  for i in $(seq 12); do printf 'line %02d %s end %02d\n' "$i" "$(printf 'abcdefghij%.0s' $(seq 10))" "$i"; done
  printf '</pre>'
  for i in $(seq 80); do printf '<p>Paragraph %d of the page below the box.</p>' "$i"; done
  printf '</body></html>'
} >"$dir/page.htm"

# Where the page is in the window: the box's top left corner as lumora-html draws it, sought in the window.
"$html" render "$dir/page.htm" -o "$dir/render.png" --width 700 --height 400 >/dev/null 2>&1
convert "$dir/render.png" -crop 160x60+10+10 +repage "$dir/corner.png"
SDL_AUDIODRIVER=dummy LUMORA_REPORT_COMPONENTS=1 "$lumora" /NoSplash "$dir/page.htm" >"$dir/out" 2>&1 &
pid=$!
win=
for _ in $(seq 100); do
  win=$(xdotool search --name 'Scroll box' 2>/dev/null | head -1 || true)
  [[ -n "$win" ]] && break
  sleep 0.1
done
[[ -n "$win" ]] || { printRun "$dir/out"; fail "the program showed no window for the page"; }
eval "$(xdotool getwindowgeometry --shell "$win")"  # X, Y: where the window sits on the screen
match=
for _ in $(seq 40); do
  import -window root "$dir/screen.png"
  match=$(compare -metric AE -subimage-search "$dir/screen.png" "$dir/corner.png" null: 2>&1 | head -1 || true)
  [[ "$match" == "0 @ "* ]] && break
  sleep 0.25
done
[[ "$match" == "0 @ "* ]] || fail "the page is not on the screen ($match)"
at=${match#0 @ }
px=$((${at%,*} - 10)) py=$((${at#*,} - 10))  # the page's origin on the screen
echo "page at $px,$py"

# crop SHOT NAME X Y W H: that part of the page (page coordinates) in SHOT, as NAME.
crop() { convert "$1" -crop "$5x$6+$((px + $3))+$((py + $4))" +repage "$dir/$2.png"; }
same() { [[ "$(compare -metric AE "$dir/$1.png" "$dir/$2.png" null: 2>&1 || true)" == "0" ]]; }
shoot() {  # shoot NAME: the box's inside and the page below it now
  import -window root "$dir/screen.png"
  crop "$dir/screen.png" "$1-box" 21 21 400 108
  crop "$dir/screen.png" "$1-page" 20 160 400 160
}
# wheel BUTTON X Y [SHIFT]: three turns of the wheel (4 up, 5 down) at that point of the page.
wheel() {
  xdotool mousemove $((px + $2)) $((py + $3))
  if [[ -n "${4:-}" ]]; then xdotool keydown shift click --repeat 3 "$1" keyup shift; else xdotool click --repeat 3 "$1"; fi
}
# settle NAME BEFORE: shoots NAME once the box or the page differs from BEFORE (within five seconds).
settle() {
  for _ in $(seq 25); do
    shoot "$1"
    same "$2-box" "$1-box" && same "$2-page" "$1-page" || return 0
    sleep 0.2
  done
}

shoot start
wheel 5 200 60 shift
settle sideways start
same start-box sideways-box && fail "Shift and the wheel over the box did not scroll it"
same start-page sideways-page || fail "Shift and the wheel over the box moved the page"
echo "Shift+wheel over the box: the box scrolled, the page did not move"

wheel 5 200 60
settle down sideways
same sideways-box down-box && fail "the wheel over the box did not scroll it"
same sideways-page down-page || fail "the wheel over the box moved the page while the box could still scroll"
echo "wheel over the box: the box scrolled, the page did not move"

wheel 5 500 300
settle page down
same down-page page-page && fail "the wheel beside the box did not scroll the page"
echo "wheel beside the box: the page scrolled"
echo "scroll box: ok"
