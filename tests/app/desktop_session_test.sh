#!/usr/bin/env bash
# A reader's first minutes with the real program on a virtual display that has a tray (trayer), driven with
# the mouse and the keyboard as a user would: the window goes into the tray and comes back three times; the
# skin list opens and a skin is chosen from it; Find works after Back and says when a word is not on the page;
# the plug-in's toolbar button is on screen and its click runs it; F1 opens the help; a seek while paused
# resumes where the slider was put.
set -euo pipefail
source "$(dirname "$0")/../support/xvfb.sh"
if [[ -z "${LUMORA_SESSION_DISPLAY:-}" ]]; then
  wholeUnderXvfb LUMORA_SESSION_DISPLAY 300 1280x800x24 bash "$0" "$@"
  exit $?
fi
lumora=$1 demo=$2
command -v trayer >/dev/null || { echo "trayer is missing (scripts/install-deps.sh installs it)"; exit 1; }
dir=$(mktemp -d)
pid= tray=
stop() {
  [[ -z "$pid" ]] || { kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; pid=; }
  [[ -z "$tray" ]] || { kill "$tray" 2>/dev/null || true; wait "$tray" 2>/dev/null || true; tray=; }
}
trap 'stop; rm -rf "$dir"' EXIT
source "$(dirname "$0")/../support/demo_copy.sh"
copyDemo "$demo" "$lumora" "$dir"
openAt "$dir"
printf '[Form]\nCaption=Demo\nSkined=1\nSkinFile=Aurora\n' >"$dir/pub/lumora.ini"

fail() { echo "$*"; cp "$dir/err" /tmp/desktop-session-err.txt 2>/dev/null || true; exit 1; }
report=$dir/err
source "$(dirname "$0")/../support/reported_components.sh"
click() { xdotool mousemove "$1" "$2" click 1; }
mainShown() { xdotool search --onlyvisible --name '^Demo' >/dev/null 2>&1; }
mainHidden() { ! mainShown; }
noErrorBox() { ! grep -q "^Lumora Viewer: " "$dir/err" || fail "an error box: $(grep "^Lumora Viewer: " "$dir/err")"; }

trayer --edge bottom --align right --widthtype pixel --width 60 --heighttype pixel --height 32 --SetDockType false \
  >/dev/null 2>&1 &
tray=$!
waitFor "trayer shows no panel" 'xdotool search --classname panel >/dev/null 2>&1'
SDL_AUDIODRIVER=dummy LUMORA_REPORT_COMPONENTS=1 "$dir/pub/lumora" /NoSplash 2>"$dir/err" &
pid=$!
waitFor "the program did not show its window" 'hasLine "component ToolButton3"'
waitFor "the window is not on the screen" 'mainShown'

# The tray icon: the program's window embedded in trayer's panel at the bottom right.
icon=
for _ in $(seq 50); do
  for w in $(xdotool search --class lumora 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$w")"
    if ((X >= 1200 && Y >= 760 && WIDTH < 60)); then icon="$((X + WIDTH / 2)) $((Y + HEIGHT / 2))"; fi
  done
  [[ -n "$icon" ]] && break
  sleep 0.1
done
[[ -n "$icon" ]] || fail "no tray icon in the panel"

# Hide from the tray menu; bring the window back with a click on the icon, with the menu's Restore and with a
# double click on the icon.
for round in click menu double; do
  mark
  click $icon
  waitFor "$round: the tray menu does not open" 'test -n "$(menuItem Hide)"'
  click $(menuItem Hide)
  waitFor "$round: Hide left the window on the screen" 'mainHidden'
  mark
  case $round in
    click) click $icon ;;
    menu)
      xdotool mousemove $icon click 3
      waitFor "$round: the tray menu does not open after Hide" 'test -n "$(menuItem Restore)"'
      click $(menuItem Restore)
      ;;
    double) xdotool mousemove $icon click --repeat 2 --delay 80 1 ;;
  esac
  waitFor "$round: the window did not come back from the tray" 'mainShown'
  sleep 0.6  # longer than a double click
  kill -0 "$pid" || fail "$round: the program ended"
done
echo "tray: hidden and restored three times"

# The skin list opens with a click on its arrow and a skin is picked from it with the mouse.
click $(center ToolButton7)
waitFor "the settings dialog does not open" 'hasLine "component sEdit1"'
xdotool windowfocus --sync "$(xdotool search --onlyvisible --name '^Settings$' | head -1)"
click $(center sEdit1)
xdotool key ctrl+Tab
waitFor "the Interface tab is not shown" 'hasLine "component sComboBox1"'
sleep 0.3
read -r x y w h < <(geometry sComboBox1)
mark
click $((x + w - 8)) $((y + h / 2))
waitFor "the skin list did not open" 'test -n "$(listItem Midnight)"'
kill -0 "$pid" || fail "the program ended when the skin list opened"
click $(listItem Midnight)
waitFor "Midnight is not chosen: $(value sComboBox1)" 'test "$(value sComboBox1)" = "Midnight"'
click $(center sButton1)
waitFor "the settings dialog did not close" 'test -z "$(xdotool search --onlyvisible --name '\''^Settings$'\'' 2>/dev/null)"'
echo "skin list: opened, Midnight chosen"

# Find after Back: a word of the page is found, one that is not there is said to be missing.
winId=$(xdotool search --onlyvisible --name '^Demo' | head -1)
findWord() {  # findWord WORD: the find bar's status afterwards
  xdotool key --window "$winId" ctrl+f
  waitFor "no find bar" 'hasLine "component FindText"'
  xdotool key ctrl+a
  xdotool type "$1"
  xdotool key Return
  sleep 0.5
  value FindStatus
}
xdotool windowfocus --sync "$winId"
click 900 650  # into the page
[[ "$(findWord lighthouse)" == "" ]] || fail "lighthouse is not found on the start page"
xdotool key Escape
xdotool key Tab Return
waitFor "the first link was not followed" 'test "$(xdotool getwindowname "$winId")" = "Demo :: About this publication"'
click $(center ToolButton2)
waitFor "Back did not return" 'test "$(xdotool getwindowname "$winId")" = "Demo :: Welcome to the Lumora demo"'
click 900 650
[[ "$(findWord lighthouse)" == "" ]] || fail "after Back, lighthouse is not found"
[[ "$(findWord lighthouse)" == "No match below" ]] || fail "after Back, Find did not select lighthouse"
[[ "$(findWord zebra)" == "Not found" ]] || fail "a word that is not on the page is not said to be missing"
xdotool key Escape
noErrorBox
[[ "$(xdotool getwindowname "$winId")" == "Demo :: Welcome to the Lumora demo" ]] || fail "Find left the page"
echo "find after back: found, and 'Not found' for a missing word"

# The plug-in "Thanks button" puts its button on the toolbar; a click on it shows thanks.htm.
mark
click $(center ToolButton8)
waitFor "the More menu does not open" 'test -n "$(menuItem Plugins)"'
click $(menuItem Plugins)
waitFor "the Plugins menu does not open" 'test -n "$(menuItem "Thanks button")"'
click $(menuItem "Thanks button")
plugin() { awk '$2 == "component" && $3 ~ /^PluginButton/ { p = $3 } END { print p }' "$dir/err"; }
waitFor "the plug-in's button is not on the toolbar" 'test -n "$(plugin)"'
read -r x y w h < <(geometry "$(plugin)")
((w > 20 && h > 20)) || fail "the plug-in's button is $w x $h"
click $((x + w / 2)) $((y + h / 2))
waitFor "the plug-in's button does not show its page" 'test "$(xdotool getwindowname "$winId")" = "Demo :: Thank you"'
echo "plug-in button: at $x $y, shows the thanks page"

# Seek while paused: play the demo's music, pause, drag the slider to 80%, play: it goes on from there.
mark
click $(center ToolButton8)
waitFor "the More menu does not open" 'test -n "$(menuItem "Audio player")"'
click $(menuItem "Audio player")
waitFor "the audio bar is not shown" 'test -n "$(geometry ToolButton11)"'
click $(center ToolButton11)
waitFor "no file dialog" 'hasLine "component fileNameEdit"'
sleep 0.5
xdotool type "$dir/pub/music/lumora-theme.wav"
xdotool key Return
waitFor "the music does not play" 'test "$(value sTrackBar1)" -gt 10'
click $(center ToolButton12)
sleep 0.3
paused=$(value sTrackBar1)
read -r x y w h < <(geometry sTrackBar1)
handle=$((x + 5 + paused * (w - 10) / 500))
xdotool mousemove "$handle" $((y + h / 2)) mousedown 1 mousemove $((x + 5 + 400 * (w - 10) / 500)) $((y + h / 2)) mouseup 1
sleep 0.3
moved=$(value sTrackBar1)
((moved > 350)) || fail "the slider did not move: $paused -> $moved"
click $(center ToolButton11)
sleep 0.6
now=$(value sTrackBar1)
((now >= moved - 5)) || fail "playback went on from $paused, not from the slider's $moved (now $now)"
echo "seek while paused: paused at $paused, put at $moved, playing at $now"
# F1 opens the help.
xdotool mousemove 900 650 click 1 key F1
waitFor "F1 does not open the help" 'hasLine "window Lumora Viewer help"'
xdotool search --onlyvisible --name '^Lumora Viewer help$' >/dev/null || fail "the help window is not on the screen"
echo "F1: the help window is shown"

noErrorBox
# Closed as the desktop closes it: what the sanitizers found on the way out is a failure too.
stop
! grep -q "ERROR: \(Leak\|Address\|UndefinedBehavior\)Sanitizer\|runtime error:" "$dir/err" ||
  fail "the sanitizers reported: $(grep -m3 "ERROR: \|runtime error:" "$dir/err")"
echo "desktop session: ok"
