#!/usr/bin/env bash
# lumora-html pdf on a long page: the pages have the paper's size, the text is the page's text in order with
# no line on two pages (a line cut by a page edge would show on both), each heading that asks for a new page
# starts one, the links to the chapters lead to their pages (the one to the web stays text), poppler reads
# the file without a complaint, and the coloured boxes of the first page sit where the layout at the paper's
# width puts them.
set -euo pipefail
tool=$1 here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$here/long_page.py" "$work/long.htm"
"$tool" pdf "$work/long.htm" -o "$work/a4.pdf"
"$tool" pdf "$work/long.htm" -o "$work/letter.pdf" --paper letter
"$tool" pdf "$work/long.htm" -o "$work/colour.pdf" --backgrounds
"$tool" text "$work/long.htm" > "$work/text.txt"
# 15 mm margins: the layout width is the rest of the paper's width at 96 pixels an inch.
"$tool" layout "$work/long.htm" --width 680 > "$work/layout.jsonl"
for pdf in a4 letter colour; do pdftotext "$work/$pdf.pdf" "$work/$pdf.txt" 2>/dev/null; done
pdftoppm -r 96 -f 1 -l 1 "$work/colour.pdf" "$work/colour"
pdftoppm -r 96 -f 1 -l 1 "$work/a4.pdf" "$work/plain"
python3 - "$work" <<'PY'
import json, re, subprocess, sys
work = sys.argv[1]

def fail(message):
    print(message)
    sys.exit(1)

def run(*command):
    done = subprocess.run(command, capture_output=True, text=True, check=True)
    # poppler mends a damaged file and says so on standard error
    if done.stderr.strip(): fail(f'{command[0]}: {done.stderr.strip()}')
    return done.stdout

def info(pdf):
    out = run('pdfinfo', f'{work}/{pdf}.pdf')
    pages = int(re.search(r'^Pages:\s+(\d+)', out, re.M).group(1))
    size = re.search(r'^Page size:\s+([\d.]+) x ([\d.]+) pts', out, re.M)
    return pages, (round(float(size.group(1))), round(float(size.group(2))))

pages, size = info('a4')
if size != (595, 842): fail(f'A4 page size {size}')
letter_pages, letter_size = info('letter')
if letter_size != (612, 792): fail(f'Letter page size {letter_size}')
if pages < 6 or letter_pages < 6: fail(f'{pages} A4 and {letter_pages} Letter pages for a page of four long chapters')

words = open(f'{work}/text.txt').read().split()
for pdf in ('a4', 'letter'):
    text = open(f'{work}/{pdf}.txt').read()
    printed = text.replace('\f', ' ').split()
    if printed != words:
        first = next((i for i, (a, b) in enumerate(zip(printed, words)) if a != b), min(len(printed), len(words)))
        fail(f'{pdf}: the printed text differs from the page\'s at word {first}: '
             f'{printed[first:first + 5]} against {words[first:first + 5]}')
    # pdftotext ends each page with a form feed: each chapter after the first opens a page.
    page_texts = text.split('\f')
    for chapter in range(2, 5):
        starts = [p for p in page_texts if p.split()[:2] == ['Chapter', str(chapter)]]
        if len(starts) != 1: fail(f'{pdf}: "Chapter {chapter}" does not start a page')
    # The links: pdftohtml names the page each one leads to.
    xml = run('pdftohtml', '-xml', '-i', '-stdout', f'{work}/{pdf}.pdf')
    links = {m.group(2): int(m.group(1)) for m in re.finditer(r'<a href="[^"#]*#(\d+)">(Go to chapter \d)</a>', xml)}
    for chapter in range(2, 5):
        page = links.get(f'Go to chapter {chapter}')
        if page is None: fail(f'{pdf}: no link "Go to chapter {chapter}"')
        if page_texts[page - 1].split()[:2] != ['Chapter', str(chapter)]:
            fail(f'{pdf}: "Go to chapter {chapter}" leads to page {page}, which starts {page_texts[page - 1].split()[:2]}')
    if re.search(r'<a [^>]*>The web', xml): fail(f'{pdf}: the link to the web became a link')

# The boxes on the first page at 96 pixels an inch: the margin (15 mm) plus where the layout put them.
boxes = {}
for line in open(f'{work}/layout.jsonl'):
    item = json.loads(line)
    if item.get('kind') == 'block' and item.get('tag') == 'DIV': boxes['red'] = item
    if item.get('kind') == 'cell': boxes.setdefault('blue', item)

def pixels(name):
    data = open(f'{work}/{name}-1.ppm', 'rb').read()
    parts = data.split(maxsplit=4)
    width = int(parts[1])
    body = parts[4]
    return lambda x, y: tuple(body[(y * width + x) * 3:(y * width + x) * 3 + 3])

margin = 15 / 25.4 * 96
def at(box, fx, fy):
    return round(margin + box['x'] + fx * box['w']), round(margin + box['y'] + fy * box['h'])

colour, plain = pixels('colour'), pixels('plain')
for name, rgb in (('red', (255, 0, 0)), ('blue', (0, 0, 255))):
    box = boxes[name]
    for fx, fy in ((0.1, 0.1), (0.9, 0.9), (0.5, 0.5)):
        if name == 'blue' and (fx, fy) == (0.5, 0.5): continue  # the cell's text
        x, y = at(box, fx, fy)
        if colour(x, y) != rgb: fail(f'{name} box: {colour(x, y)} at ({x}, {y})')
    # Just outside the box: paper.
    x, y = at(box, 1.0, 0.5)
    if colour(x + 3, y) != (255, 255, 255): fail(f'{name} box reaches {x + 3}, {y}: {colour(x + 3, y)}')
# Without --backgrounds the block's background stays off the paper; the table's is printed.
x, y = at(boxes['red'], 0.5, 0.5)
if plain(x, y) != (255, 255, 255): fail(f'the red background printed without --backgrounds: {plain(x, y)}')
x, y = at(boxes['blue'], 0.1, 0.1)
if plain(x, y) != (0, 0, 255): fail(f'the table cell lost its background: {plain(x, y)}')
PY
# Form controls print as the reader's widgets with the page's values: a ticked box differs from an empty one.
printf '<p><input type=checkbox checked> <input type=checkbox>\n' > "$work/form.htm"
"$tool" pdf "$work/form.htm" -o "$work/form.pdf"
"$tool" layout "$work/form.htm" --width 680 > "$work/form.jsonl"
pdftoppm -r 96 -f 1 -l 1 -gray "$work/form.pdf" "$work/form"
python3 - "$work" <<'PY'
import json, sys
work = sys.argv[1]
data = open(f'{work}/form-1.pgm', 'rb').read()
parts = data.split(maxsplit=4)
width, body = int(parts[1]), parts[4]
margin = 15 / 25.4 * 96
def dark(box):
    x0, y0 = round(margin + box['x']), round(margin + box['y'])
    return sum(body[y * width + x] < 128 for y in range(y0 + 3, y0 + box['h'] - 3) for x in range(x0 + 3, x0 + box['w'] - 3))
boxes = [json.loads(l) for l in open(f'{work}/form.jsonl') if '"control"' in l]
ticked, empty = dark(boxes[0]), dark(boxes[1])
if not (ticked >= 5 and empty == 0): print(f'ticked box {ticked} dark pixels inside, empty box {empty}'); sys.exit(1)
PY
# Paper takes the page's print style, not its screen style.
cat > "$work/media.htm" <<'HTML'
<link rel="stylesheet" media="print" href="paper.css">
<style>@media screen { .paper { display: none } } @media print { .screen { display: none } }</style>
<p class="screen">Shown on the screen</p><p class="paper">Printed on paper</p><p class="linked">Hidden by the print sheet</p>
HTML
echo '.linked { display: none }' > "$work/paper.css"
"$tool" pdf "$work/media.htm" -o "$work/media.pdf"
printed=$(pdftotext "$work/media.pdf" - | tr -s ' \n' ' ')
[[ "$printed" == *"Printed on paper"* && "$printed" != *"Shown on the screen"* && "$printed" != *"Hidden"* ]] ||
  { echo "print style not applied: $printed"; exit 1; }
# A wrong paper and a file that cannot be written.
set +e
"$tool" pdf "$work/long.htm" -o "$work/x.pdf" --paper a3 2>/dev/null; status=$?
[[ $status -eq 2 ]] || { echo "status $status for --paper a3"; exit 1; }
err=$("$tool" pdf "$work/long.htm" -o "$work/no/such/dir/x.pdf" 2>&1); status=$?
set -e
[[ $status -eq 1 && "$err" == "lumora-html: cannot write $work/no/such/dir/x.pdf" ]] || { echo "status $status: $err"; exit 1; }
echo "lumora-html pdf: ok"
