#!/usr/bin/env bash
# The installed program (a copy in a folder of its own, nothing of a publication beside it) opening what a
# reader gives it, under a virtual display: a ZIP whose pages sit in a subfolder, with a frameset, a style
# sheet, a picture and a "\"-and-wrong-case link, all read from inside the archive; a folder closed on its
# second page and reopened there; a compiled help file built with chmcmd, its contents listed beside the
# page, a topic chosen there and a link between topics followed. Nothing is written beside the program or
# into a publication.
set -euo pipefail
source "$(dirname "$0")/../support/xvfb.sh"
if [[ -z "${LUMORA_OPEN_DISPLAY:-}" ]]; then
  wholeUnderXvfb LUMORA_OPEN_DISPLAY 300 1024x768x24 bash "$0" "$@"
  exit $?
fi
lumora=$1
dir=$(mktemp -d)
pid=
trap 'stop; chmod -R u+w "$dir"; rm -rf "$dir"' EXIT
fail() { echo "$*"; [[ -f "$dir/shot.png" ]] && cp "$dir/shot.png" /tmp/open-publication-failed.png; exit 1; }
export XDG_CONFIG_HOME=$dir/config SDL_AUDIODRIVER=dummy
mkdir -p "$dir/bin"
cp "$lumora" "$dir/bin/lumora"
chmod a-w "$dir/bin"
listing() { (cd "$1" && find . | sort); }

# shoot ARGS...: the window's picture in $dir/shot.png (the program closes after it)
shoot() {
  rm -f "$dir/shot.png"
  LUMORA_SCREENSHOT="$dir/shot.png" timeout 60 "$dir/bin/lumora" "$@" >"$dir/run.log" 2>&1 || true
  [[ -s "$dir/shot.png" ]] || { cat "$dir/run.log"; fail "no screenshot for $*"; }
}
# pixels COLOUR: how many pixels of the picture have exactly that colour ("#RRGGBB")
pixels() {
  convert "$dir/shot.png" -fill black +opaque "$1" -fill white -opaque "$1" -format "%[fx:mean*w*h]" info: |
    cut -d. -f1
}

# --- A ZIP publication: one top folder, pages in a subfolder, a frameset, a style sheet and a PNG. ---
mkdir -p "$dir/src/book/Pages" "$dir/src/book/style" "$dir/src/book/img"
cat >"$dir/src/book/index.html" <<'HTML'
<HTML><HEAD><TITLE>Zipped</TITLE></HEAD>
<FRAMESET COLS="40%,60%"><FRAME SRC="nav.htm" NAME="nav"><FRAME SRC="pages\CHAPTER.HTM" NAME="text"></FRAMESET></HTML>
HTML
printf '<HTML><BODY><P>Contents</P></BODY></HTML>' >"$dir/src/book/nav.htm"
cat >"$dir/src/book/Pages/chapter.htm" <<'HTML'
<HTML><HEAD><LINK REL="stylesheet" HREF="..\Style\MAIN.css"></HEAD>
<BODY><DIV CLASS="box">&nbsp;</DIV><IMG SRC="../IMG/Blue.PNG" WIDTH=60 HEIGHT=60></BODY></HTML>
HTML
printf '.box { background: #ff0000; width: 150px; height: 90px }\n' >"$dir/src/book/style/main.css"
convert -size 60x60 xc:'#0000ff' "$dir/src/book/img/blue.png"
(cd "$dir/src" && python3 -c 'import sys, zipfile, os
with zipfile.ZipFile("../book.zip", "w", zipfile.ZIP_DEFLATED) as z:
    for root, _, files in os.walk("book"):
        for f in files: z.write(os.path.join(root, f))')
before=$(sha256sum <"$dir/book.zip")
shoot "$dir/book.zip"
red=$(pixels '#FF0000') blue=$(pixels '#0000FF')
echo "zip: red $red, blue $blue"
(( red >= 150 * 90 * 9 / 10 )) || fail "the style sheet's red box is not shown from the ZIP ($red pixels)"
(( blue >= 60 * 60 * 9 / 10 )) || fail "the PNG is not shown from the ZIP ($blue pixels)"
[[ "$(sha256sum <"$dir/book.zip")" == "$before" ]] || fail "the ZIP changed"
[[ "$(ls -A "$dir" | sort | tr '\n' ' ')" == "bin book.zip config run.log shot.png src " ]] ||
  fail "files were unpacked: $(ls -A "$dir")"

# --- A folder closed on its second page opens there again; nothing is written into it or beside the program. ---
mkdir -p "$dir/guide"
printf '<HTML><HEAD><TITLE>One</TITLE></HEAD><BODY><A HREF="two.htm">on</A></BODY></HTML>' >"$dir/guide/index.html"
printf '<HTML><HEAD><TITLE>Two</TITLE></HEAD><BODY><DIV STYLE="background:#00ff00;width:200px;height:100px">&nbsp;</DIV></BODY></HTML>' \
  >"$dir/guide/two.htm"
chmod -R a-w "$dir/guide"
guideBefore=$(listing "$dir/guide") binBefore=$(listing "$dir/bin")
shoot "$dir/guide/two.htm"
shoot
green=$(pixels '#00FF00')
echo "reopened: green $green"
(( green >= 200 * 100 * 9 / 10 )) || fail "the folder did not reopen on its second page ($green green pixels)"
[[ "$(listing "$dir/guide")" == "$guideBefore" ]] || fail "files were written into the publication"
[[ "$(listing "$dir/bin")" == "$binBefore" ]] || fail "files were written beside the program"
grep -q "^Item1=.*$dir/guide" "$dir/config/lumora/lumora.ini" || fail "the Recent list does not hold the folder"

# --- A compiled help file: contents beside the page, a topic chosen there, a link followed. ---
if command -v chmcmd >/dev/null; then
  mkdir -p "$dir/chm"
  cat >"$dir/chm/one.htm" <<'HTML'
<HTML><HEAD><TITLE>Topic One</TITLE></HEAD><BODY STYLE="margin:0">
<A HREF="two.htm"><IMG SRC="go.png" WIDTH=300 HEIGHT=200 BORDER=0></A></BODY></HTML>
HTML
  printf '<HTML><HEAD><TITLE>Topic Two</TITLE></HEAD><BODY><P>Second topic</P></BODY></HTML>' >"$dir/chm/two.htm"
  printf '<HTML><HEAD><TITLE>Topic Three</TITLE></HEAD><BODY><P>Third topic</P></BODY></HTML>' >"$dir/chm/three.htm"
  convert -size 300x200 xc:'#ff00ff' "$dir/chm/go.png"
  item() { printf '<LI><OBJECT type="text/sitemap"><param name="Name" value="%s"><param name="Local" value="%s"></OBJECT>\n' "$1" "$2"; }
  { echo '<HTML><BODY><UL>'; item "Topic One" one.htm; item "Topic Two" two.htm; item "Topic Three" three.htm; echo '</UL></BODY></HTML>'; } \
    >"$dir/chm/toc.hhc"
  cat >"$dir/chm/guide.hhp" <<'HHP'
[OPTIONS]
Compiled file=guide.chm
Contents file=toc.hhc
Default topic=one.htm
Title=Guide

[FILES]
one.htm
two.htm
three.htm
go.png
HHP
  (cd "$dir/chm" && chmcmd guide.hhp >/dev/null)
  [[ -s "$dir/chm/guide.chm" ]] || fail "chmcmd made no file"
  report=$dir/err
  source "$(dirname "$0")/../support/reported_components.sh"
  LUMORA_REPORT_COMPONENTS=1 "$dir/bin/lumora" "$dir/chm/guide.chm" 2>"$dir/err" &
  pid=$!
  # A sanitizer build on a busy machine takes a while to show its window.
  for _ in $(seq 300); do hasLine "row .* Topic Three$" && break; sleep 0.1; done
  waitFor "the contents panel lists the topics" 'hasLine "row .* Topic Three$"'
  win=$(xdotool search --sync --name 'guide' | head -1)
  caption() { xdotool getwindowname "$win"; }
  waitFor "the default topic is shown" '[[ "$(caption)" == *"Topic One" ]]'
  read -r x y < <(rowItem "Topic Three")
  xdotool mousemove "$x" "$y" click 1
  waitFor "choosing Topic Three in the panel shows it" '[[ "$(caption)" == *"Topic Three" ]]'
  read -r x y < <(rowItem "Topic One")
  xdotool mousemove "$x" "$y" click 1
  waitFor "choosing Topic One shows it again" '[[ "$(caption)" == *"Topic One" ]]'
  # The picture-link fills the page's top left corner, right of the panel.
  read -r tx ty tw th < <(geometry ContentsTree)
  xdotool mousemove $((tx + tw + 100)) $((ty + 40)) click 1
  waitFor "the link from Topic One leads to Topic Two" '[[ "$(caption)" == *"Topic Two" ]]'
  stop
  echo "chm: contents listed, topics chosen, link followed"
else
  echo "chm: skipped (no chmcmd)"
fi
echo "open publication: ok"
