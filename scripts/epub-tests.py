#!/usr/bin/env python3
"""Zips each test folder of an EPUB test suite into a book and opens it as the reader does.

Each folder under SUITE that has a `mimetype` file becomes OUT/NAME.epub: `mimetype` first and stored,
then the rest deflated, symbolic links followed (large files shared between tests are links). Every book
is then opened with `lumora-publication info`, and one line per book is printed:

    ok      NAME  kind=epub spine=N contents=N start=PATH-INSIDE-THE-BOOK
    FAILED  NAME  the reader's message

and at the end "N of M books open without error". Exit status 0 when every book opens, 1 otherwise.
Run by hand (not in CI), for example:

    cmake --build build/test -j2 --target lumora-publication
    python3 scripts/epub-tests.py /work/shared/testdata/epub-tests --tool build/test/bin/lumora-publication
"""

import argparse
import os
import subprocess
import sys
import zipfile


def make_book(folder, book):
    with zipfile.ZipFile(book, "w") as z:
        z.write(os.path.join(folder, "mimetype"), "mimetype", compress_type=zipfile.ZIP_STORED)
        for top, dirs, files in os.walk(folder, followlinks=True):
            dirs.sort()
            for name in sorted(files):
                path = os.path.join(top, name)
                inside = os.path.relpath(path, folder)
                if inside == "mimetype":
                    continue
                z.write(path, inside, compress_type=zipfile.ZIP_DEFLATED)


def info(tool, book):
    run = subprocess.run([tool, "info", book], capture_output=True, text=True, timeout=120)
    if run.returncode != 0:
        return None, run.stderr.strip().removeprefix("lumora-publication: ")
    values = {}
    for line in run.stdout.splitlines():
        key, _, value = line.partition(": ")
        values[key] = value
    return values, ""


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("suite", help="the folder of test folders")
    parser.add_argument("--tool", default="build/test/bin/lumora-publication", help="lumora-publication to run")
    parser.add_argument("--out", default="/tmp/epub-tests", help="where the books are written")
    args = parser.parse_args()

    os.makedirs(args.out, exist_ok=True)
    names = sorted(n for n in os.listdir(args.suite) if os.path.isfile(os.path.join(args.suite, n, "mimetype")))
    opened = 0
    for name in names:
        book = os.path.join(args.out, name + ".epub")
        make_book(os.path.join(args.suite, name), book)
        values, error = info(args.tool, book)
        if values is None:
            print(f"FAILED  {name}  {error}")
            continue
        opened += 1
        start = values.get("start", "")
        start = start[len(book) + 1:] if start.startswith(book + "/") else start
        spine = values.get("spine", "").split(" ")[0]
        print(f"ok      {name}  kind={values.get('kind')} spine={spine} contents={values.get('contents')} start={start}")
    print(f"{opened} of {len(names)} books open without error")
    return 0 if opened == len(names) else 1


if __name__ == "__main__":
    sys.exit(main())
