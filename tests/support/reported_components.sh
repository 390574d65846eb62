# Sourced by the end-to-end scripts: what the program started with LUMORA_REPORT_COMPONENTS=1 says of its
# controls (src/app/component_reporter.h). The caller sets `report` to the file the program's stderr goes to
# and defines `fail MESSAGE`.

# geometry NAME: "X Y WIDTH HEIGHT" of the named control, as last reported.
geometry() { awk -v n="$1" '$2 == "component" && $3 == n { p = $4 " " $5 " " $6 " " $7 } END { print p }' "$report"; }
# center NAME: the screen point in the middle of the named control.
center() {
  local x y w h
  read -r x y w h < <(geometry "$1")
  echo $((x + w / 2)) $((y + h / 2))
}
# value NAME: what the named slider, list, edit box or label holds.
value() { awk -v n="$1" '$2 == "value" && $3 == n { $1 = $2 = $3 = ""; p = substr($0, 4) } END { print p }' "$report"; }
hasLine() { grep -q "$1" "$report"; }

# Menu and list items count from the last mark on; the mark waits for a scan, so items of a menu that just
# closed are printed again when it reopens.
since=0
mark() { sleep 0.4; since=$(wc -l <"$report"); }
itemOf() {  # itemOf KIND TEXT: the middle of the menuitem or listitem TEXT reported since the mark
  tail -n +$((since + 1)) "$report" |
    awk -v k="$1" -v t="$2" '$2 == k { s = $7; for (i = 8; i <= NF; ++i) s = s " " $i; if (s == t) p = int($3 + $5 / 2) " " int($4 + $6 / 2) } END { print p }'
}
menuItem() { itemOf menuitem "$1"; }
listItem() { itemOf listitem "$1"; }
rowItem() { itemOf row "$1"; }  # a row of a named list or tree in a window

waitFor() {  # waitFor DESCRIPTION 'COMMAND': COMMAND, evaluated anew each time, succeeds within five seconds
  for _ in $(seq 50); do eval "$2" && return 0; sleep 0.1; done
  fail "$1"
}
