#!/usr/bin/env bash
# lumora-search: "index" prints its progress and one summary line, "query" one JSON object a line (page,
# title, score, snippet) best first and the number of pages found on standard error, every page that holds
# the words however few are printed; a publication that cannot be opened exits with 1 and a message, a wrong
# command line with 2.
set -euo pipefail
tool=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export XDG_CACHE_HOME=$dir/cache
fail() { echo "$1"; cat "$dir"/out "$dir"/err 2>/dev/null; exit 1; }

mkdir -p "$dir/book"
printf '<title>Install "quoted" guide</title><p>Installing the reader: run setup --help &amp; wait.</p>' \
  >"$dir/book/install.html"
printf '<title>Notes</title><p>Nothing about it.</p>' >"$dir/book/notes.html"
printf '<p>Installing again, with a tab\tand a backslash \\ in \xc3\xa9t\xc3\xa9.</p>' >"$dir/book/again.html"

"$tool" index "$dir/book" >"$dir/out" 2>"$dir/err" || fail "index failed"
grep -Eq '^indexed 3 of 3 pages \(3 new, 0 changed, 0 removed, 0 unchanged\), 0 skipped, [0-9]+\.[0-9]{2} s$' \
  "$dir/out" || fail "unexpected summary"
grep -q '^indexing: 3 of 3 pages$' "$dir/err" || fail "no progress"
"$tool" index "$dir/book" >"$dir/out" 2>"$dir/err" || fail "second index failed"
grep -q '^indexed 3 of 3 pages (0 new, 0 changed, 0 removed, 3 unchanged), 0 skipped' "$dir/out" ||
  fail "unchanged pages indexed again"

"$tool" query "$dir/book" 'installing' --limit 5 >"$dir/out" 2>"$dir/err" || fail "query failed"
python3 -c '
import json, sys
book = sys.argv[1]
results = [json.loads(line) for line in open(sys.argv[2], encoding="utf-8")]
assert len(results) == 2, results
for r in results:
    assert list(r) == ["page", "title", "score", "snippet"], r
assert results[0]["page"] == book + "/install.html", results
assert results[0]["title"] == "Install \"quoted\" guide", results
assert results[0]["snippet"] == "<b>Installing</b> the reader: run setup --help &amp; wait.", results
assert results[0]["score"] > results[1]["score"] > 0, results
assert results[1]["snippet"].endswith("a tab and a backslash \\ in \u00e9t\u00e9."), results
' "$dir/book" "$dir/out" || fail "unexpected results"
holding=$(grep -il installing "$dir"/book/*.html | wc -l)
grep -qx "$holding pages found" "$dir/err" || fail "the count is not the $holding pages that hold the word"
"$tool" query "$dir/book" 'installing' --limit 1 >"$dir/out" 2>"$dir/err" || fail "query of one result failed"
[[ $(wc -l <"$dir/out") -eq 1 ]] && grep -qx "$holding pages found" "$dir/err" || fail "the count follows the limit"
"$tool" query "$dir/book" '--help' --limit 1 >"$dir/out" || fail "symbol query failed"
[[ $(wc -l <"$dir/out") -eq 1 ]] && grep -q '"snippet":".*<b>--help</b>' "$dir/out" || fail "symbol not found"
"$tool" query "$dir/book" 'nowhere' >"$dir/out" 2>"$dir/err" && [[ ! -s $dir/out ]] || fail "results for a missing word"
grep -qx "0 pages found" "$dir/err" || fail "no count for a missing word"

status=0
"$tool" query "$dir/missing" 'x' >"$dir/out" 2>"$dir/err" || status=$?
[[ $status -eq 1 ]] && grep -q "lumora-search: .*missing" "$dir/err" || fail "exit status $status for a missing publication"
for args in "" "index" "query $dir/book" "query $dir/book x --limit 0" "query $dir/book x --limit" "find $dir/book x"; do
  status=0
  # shellcheck disable=SC2086  # the words of each command line apart
  "$tool" $args >/dev/null 2>&1 || status=$?
  [[ $status -eq 2 ]] || fail "exit status $status for: $args"
done
echo "lumora-search: ok"
