#!/usr/bin/env bash
# Printing in the real program under a virtual display: Ctrl+P opens the print dialog on a long page, and
# accepting it with its output set to a PDF file (LUMORA_PRINT_FILE, as a reader would pick "Print to
# File") writes the file lumora-html pdf writes for the page: the same paper, pages, text and links.
set -euo pipefail
source "$(dirname "$0")/../support/xvfb.sh"
if [[ -z "${LUMORA_PRINT_DISPLAY:-}" ]]; then
  wholeUnderXvfb LUMORA_PRINT_DISPLAY 120 1024x768x24 bash "$0" "$@"
  exit $?
fi
lumora=$1 tool=$2 here=$(cd "$(dirname "$0")" && pwd)
dir=$(mktemp -d)
pid=
trap 'stop; rm -rf "$dir"' EXIT
fail() { echo "$*"; import -window root /tmp/print-dialog-failed.png 2>/dev/null || true; tail -5 "$report"; exit 1; }
export XDG_CONFIG_HOME=$dir/config XDG_CACHE_HOME=$dir/cache SDL_AUDIODRIVER=dummy
mkdir -p "$dir/book" "$dir/config/lumora"
printf '[Form]\nNoSplash=1\n' >"$dir/config/lumora/lumora.ini"
python3 "$here/../viewer/long_page.py" "$dir/book/long.htm"

report=$dir/err
source "$here/../support/reported_components.sh"
LUMORA_PRINT_FILE=$dir/dialog.pdf LUMORA_REPORT_COMPONENTS=1 "$lumora" "$dir/book/long.htm" 2>"$dir/err" &
pid=$!
for _ in $(seq 300); do hasLine "component ToolButton3" && break; sleep 0.1; done
waitFor "the window is shown" 'hasLine "component ToolButton3"'
win=$(xdotool search --sync --onlyvisible --name 'Printing' | head -1)
xdotool windowfocus --sync "$win"
xdotool key ctrl+p
waitFor "Ctrl+P opens the print dialog" 'hasLine "window Print$"'
sleep 0.5
dialog=$(xdotool search --sync --onlyvisible --name '^Print$' | head -1)
xdotool windowfocus --sync "$dialog"
xdotool key Return
for _ in $(seq 100); do pdfinfo "$dir/dialog.pdf" >/dev/null 2>&1 && break; sleep 0.1; done
pdfinfo "$dir/dialog.pdf" >/dev/null 2>&1 || fail "accepting the print dialog wrote no PDF file"
"$tool" pdf "$dir/book/long.htm" -o "$dir/tool.pdf"
summary() { pdfinfo "$1" | grep -E '^(Pages|Page size):'; }
[[ "$(summary "$dir/dialog.pdf")" == "$(summary "$dir/tool.pdf")" ]] ||
  fail "the dialog's PDF: $(summary "$dir/dialog.pdf"); lumora-html pdf: $(summary "$dir/tool.pdf")"
pdftotext "$dir/dialog.pdf" "$dir/dialog.txt"
pdftotext "$dir/tool.pdf" "$dir/tool.txt"
cmp -s "$dir/dialog.txt" "$dir/tool.txt" || fail "the dialog's PDF holds other text than lumora-html pdf's"
links() { pdftohtml -xml -i -stdout "$1" 2>/dev/null | grep -o '<a href="[^"#]*#[0-9]*">[^<]*' | sed 's/href="[^#]*/href="/'; }
[[ -n "$(links "$dir/tool.pdf")" && "$(links "$dir/dialog.pdf")" == "$(links "$dir/tool.pdf")" ]] ||
  fail "the dialog's PDF has other links than lumora-html pdf's: $(links "$dir/dialog.pdf" | head -3)"
echo "print dialog: ok ($(summary "$dir/dialog.pdf" | head -1))"
