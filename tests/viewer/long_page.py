#!/usr/bin/env python3
"""Writes a long page for the printing tests: coloured boxes at the top (one a table cell), links to the
chapters and one to the web, then chapters of long paragraphs, each chapter after the first starting with a
heading that asks for a new page."""
import sys

CHAPTERS, PARAGRAPHS, WORDS = 4, 14, 45


def main(path):
    out = ['<html><head><title>Printing</title><style>body { margin: 0 } '
           'h2 { page-break-before: always } h2.first { page-break-before: auto }</style></head><body>',
           '<div id="red" style="background: #ff0000; width: 200px; height: 100px; margin-left: 50px"></div>',
           '<table cellspacing=0><tr><td id="blue" style="background: #0000ff; width: 100px; height: 40px">cell</table>']
    out.append('<p>Contents: ' + ' '.join(f'<a href="#c{c}">Go to chapter {c}</a>' for c in range(2, CHAPTERS + 1))
               + ' <a href="http://example.com/">The web</a></p>')
    for c in range(1, CHAPTERS + 1):
        out.append(f'<h2 id=c{c}{" class=first" if c == 1 else ""}>Chapter {c}</h2>')
        for p in range(PARAGRAPHS):
            out.append(f'<p>Paragraph {c}.{p}: ' + ' '.join(f'w{c}x{p}x{w}' for w in range(WORDS)) + '</p>')
    out.append('</body></html>')
    with open(path, 'w') as f:
        f.write('\n'.join(out))


if __name__ == '__main__':
    main(sys.argv[1])
