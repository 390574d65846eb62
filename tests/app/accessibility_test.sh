#!/usr/bin/env bash
# What a screen reader finds in the real program: under a virtual display with the desktop's accessibility
# bus running, the page's headings (with their levels), its paragraph text, a link's name and target, a
# table's cells, a picture's ALT text and a form's controls are in the accessible tree, and Tab puts the
# focus on the page's first link. Skipped (77) only where the bus or the Python reader is not installed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../support/xvfb.sh"
launcher=/usr/libexec/at-spi-bus-launcher
# Debian's Python, which python3-pyatspi installs into (a python3 earlier on the PATH may be another).
py=/usr/bin/python3
[[ -x "$py" ]] || py=python3
if [[ ! -x "$launcher" ]] || ! "$py" -c 'import pyatspi' 2>/dev/null || ! command -v dbus-run-session >/dev/null; then
  echo "skipped: at-spi2-core, python3-pyatspi and dbus are needed (scripts/debian-packages.txt)"
  exit 77
fi
# A session bus and a display of the test's own.
if [[ -z "${LUMORA_A11Y_SESSION:-}" ]]; then
  wholeUnderXvfb LUMORA_A11Y_SESSION 150 1024x768x24 dbus-run-session -- bash "$0" "$@"
  exit $?
fi
lumora=$1
dir=$(mktemp -d)
pid=
busPid=
trap 'stop; [[ -z "$busPid" ]] || kill "$busPid" 2>/dev/null || true; rm -rf "$dir"' EXIT
fail() {
  echo "$*"
  exit 1
}

"$launcher" --launch-immediately &
busPid=$!
for _ in $(seq 50); do
  timeout 5 "$py" -c 'import pyatspi; pyatspi.Registry.getDesktop(0).childCount' 2>/dev/null && break
  sleep 0.1
done

cp "$lumora" "$dir/lumora"
printf '[Form]\nCaption=Demo\nSkined=0\n' >"$dir/lumora.ini"
cat >"$dir/index.htm" <<'EOF'
<html><head><title>Reading aloud</title></head><body>
<h1>Start here</h1>
<p>The first paragraph tells about <a href="next.htm">the next page</a> and more.</p>
<h2>Numbers</h2>
<table border=1><tr><th>Name<th>Size<tr><td>alpha<td>beta</table>
<p><img src="missing.gif" alt="A lighthouse at dusk" width=40 height=30></p>
<form><input type=text name=who title="Your name"> <input type=submit value="Send it"></form>
</body></html>
EOF
printf '<html><head><title>Next</title></head><body><p>Next page.</p></body></html>' >"$dir/next.htm"

report=$dir/err
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 SDL_AUDIODRIVER=dummy LUMORA_REPORT_COMPONENTS=1 "$dir/lumora" /NoSplash 2>"$report" &
pid=$!
for _ in $(seq 100); do grep -q "component ToolButton3" "$report" && break; sleep 0.1; done
grep -q "component ToolButton3" "$report" || fail "the program did not show its window: $(cat "$report")"
win=$(xdotool search --name '^Demo' | head -1)
xdotool windowfocus --sync "$win"

reader() { timeout 30 "$py" "$here/accessible_tree.py" "$@"; }
# The tree, until the page is in it (the bus may answer before the window has registered).
tree=
for _ in $(seq 30); do
  tree=$(reader tree lumora || true)
  grep -q "Start here" <<<"$tree" && break
  sleep 0.2
done
# has PATTERN MESSAGE: a line of the tree (depth, role, name, description, text) matches PATTERN.
has() { grep -qP "$1" <<<"$tree" || { echo "$tree" | head -80; fail "$2"; }; }
has '\tdocument frame\tReading aloud\t' "the document is not named by the page's title"
has '\theading\tStart here\tlevel 1\t' "the first heading and its level are missing"
has '\theading\tNumbers\tlevel 2\t' "the second heading and its level are missing"
has '\tparagraph\t\t\tThe first paragraph tells about the next page and more\.' "the paragraph's text is missing"
has '\tlink\tthe next page\tnext\.htm\tthe next page' "the link's name and target are missing"
has '\ttable cell\t\t\tbeta' "the table's cell text is missing"
has '\timage\tA lighthouse at dusk\t' "the picture's ALT text is missing"
has '\ttext\tYour name\t' "the edit box is not named by its hint"
has '\tpush button\tSend it\t' "the submit button is missing"
# Reading order: the heading before the paragraph, the paragraph before the table.
order=$(grep -nP '\t(heading\tStart here|paragraph\t\t\tThe first|table cell\t\t\talpha)' <<<"$tree" | cut -d: -f1 | tr '\n' ' ')
[[ "$(tr ' ' '\n' <<<"$order" | grep . | sort -n | tr '\n' ' ')" == "$order" ]] || fail "the page is not in reading order: $order"
[[ "$(reader cell lumora 1 1)" == "beta" ]] || fail "the table's cell 1,1 is not beta"
[[ -z "${LUMORA_A11Y_SHOW:-}" ]] || echo "$tree"
echo "tree: headings, paragraph, link, table, picture and controls found"

# Tab: the bus reports the focus on the first link.
focused=$(reader focus lumora Tab)
[[ "$focused" == $'link\tthe next page' ]] || fail "after Tab the focus is on \"$focused\", not the first link"
echo "Tab: the focus is on the link"
