#!/usr/bin/env bash
# Searching a publication in the real program under a virtual display: Ctrl+Shift+F opens the search panel,
# a query typed there lists the pages that hold it (the one with the word in its title first), the second
# result clicked opens its page with its first hit selected and the others marked (yellow pixels on the page),
# and F3 goes on to the next hit.
set -euo pipefail
source "$(dirname "$0")/../support/xvfb.sh"
if [[ -z "${LUMORA_SEARCH_DISPLAY:-}" ]]; then
  wholeUnderXvfb LUMORA_SEARCH_DISPLAY 240 1024x768x24 bash "$0" "$@"
  exit $?
fi
lumora=$1
dir=$(mktemp -d)
pid=
trap 'stop; rm -rf "$dir"' EXIT
fail() { echo "$*"; [[ -f "$dir/screen.png" ]] && cp "$dir/screen.png" /tmp/search-publication-failed.png; exit 1; }
export XDG_CONFIG_HOME=$dir/config XDG_CACHE_HOME=$dir/cache SDL_AUDIODRIVER=dummy
mkdir -p "$dir/book" "$dir/config/lumora"
printf '[Form]\nNoSplash=1\n' >"$dir/config/lumora/lumora.ini"
page() { printf '<HTML><HEAD><TITLE>%s</TITLE></HEAD><BODY>%s</BODY></HTML>' "$2" "$3" >"$dir/book/$1"; }
page index.htm "Start" "<P>Welcome.</P>"
page guide.htm "Zebra guide" "<P>All about the zebra.</P>"
filler=$(for i in $(seq 40); do printf '<P>Line %d of the savanna.</P>' "$i"; done)
page animals.htm "Animals" "<P>A lion and a zebra drink; the zebra runs.</P>$filler<P>Another zebra at the end.</P>"
page plants.htm "Plants" "<P>Grass and trees.</P>"

report=$dir/err
source "$(dirname "$0")/../support/reported_components.sh"
LUMORA_REPORT_COMPONENTS=1 "$lumora" "$dir/book" 2>"$dir/err" &
pid=$!
for _ in $(seq 300); do hasLine "component ToolButton3" && break; sleep 0.1; done
waitFor "the window is shown" 'hasLine "component ToolButton3"'
win=$(xdotool search --sync --name '^book' | head -1)
caption() { xdotool getwindowname "$win"; }
xdotool windowfocus --sync "$win"
xdotool key --window "$win" ctrl+shift+f
waitFor "Ctrl+Shift+F shows the query box" 'hasLine "component SearchQuery"'
waitFor "the publication is indexed" 'value SearchStatus | grep -q "pages indexed"'
xdotool type --delay 30 zebra
xdotool key Return
waitFor "the results list both pages" 'hasLine "row .* Animals$" && hasLine "row .* Zebra guide$"'
first=$(awk '$2 == "row" { $1 = $2 = $3 = $4 = $5 = $6 = ""; sub(/^ +/, ""); print; exit }' "$report")
[[ "$first" == "Zebra guide" ]] || fail "the page with the word in its title is not first: $first"
waitFor "Enter opens the first result" '[[ "$(caption)" == *"Zebra guide" ]]'
mark
read -r x y < <(awk '$2 == "row" && $NF == "Animals" { p = int($3 + $5 / 2) " " int($4 + $6 / 2) } END { print p }' "$report")
xdotool mousemove "$x" "$y" click 1
waitFor "the second result opens" '[[ "$(caption)" == *"Animals" ]]'
sleep 0.5
import -window root "$dir/screen.png"
# Only the page, left of the panel (whose snippets mark their hits in the same yellow).
read -r qx _ < <(geometry SearchQuery)
convert "$dir/screen.png" -crop "$((qx - 12))x768+0+0" +repage "$dir/page.png"
yellow=$(convert "$dir/page.png" -fill black +opaque '#FFFF00' -fill white -opaque '#FFFF00' -format "%[fx:mean*w*h]" info: | cut -d. -f1)
echo "marked pixels on the page: $yellow"
(( yellow > 100 )) || fail "the hit is not marked on the page ($yellow yellow pixels)"
# F3 goes to the page's second hit, further down: the page scrolls and the hit stays marked.
xdotool key F3
sleep 0.5
import -window root "$dir/screen.png"
convert "$dir/screen.png" -crop "$((qx - 12))x768+0+0" +repage "$dir/page2.png"
[[ "$(compare -metric AE "$dir/page.png" "$dir/page2.png" null: 2>&1 || true)" != "0" ]] || fail "F3 did not move to the next hit"
echo "search publication: ok"
