#!/usr/bin/env bash
# Fetches documentation sets from Debian, made by many generators and hand-written styles, and unpacks them
# (without installing them) into the folder given, one subfolder per package, for
# scripts/compare-with-chromium.py. The sets are listed in SETS below, the one place to add or drop one.
# Usage: bash scripts/fetch-docsets.sh FOLDER   (e.g. /work/docsets; keep it outside the repository)
# It ends with the list of HTML folders, one line per set: generator, name, folder (under FOLDER), and
# "--recursive" where the set's pages are in subfolders (pass it on to compare-with-chromium.py).
set -euo pipefail
if (($# != 1)); then
  echo "usage: $0 FOLDER" >&2
  exit 2
fi

# generator, set name, package, HTML folder inside the package, "recursive" or "-", and the packages unpacked
# into the same folder ("," between them, "-" for none): the theme files and fonts that the set's pages reach
# through Debian's symbolic links, so its pages look as they do where the package is installed.
SETS='
DocBook-XSL          debian-reference-en    debian-reference-en     usr/share/debian-reference                    -          -
DocBook-XSL          postgresql-doc-15      postgresql-doc-15       usr/share/doc/postgresql-doc-15/html          -          -
DocBook-XSL          debian-faq             debian-faq              usr/share/doc/debian/FAQ                      -          -
DocBook-XSL/xmlto    xorg-docs              xorg-docs               usr/share/doc/xorg-docs                       recursive  -
Texinfo              diffutils-doc          diffutils-doc           usr/share/doc/diffutils                       -          -
Texinfo              flex-doc               flex-doc                usr/share/doc/flex-doc/html                   -          -
Texinfo              libgcrypt20-doc        libgcrypt20-doc         usr/share/doc/libgcrypt20-doc/html            -          -
Texinfo/one-page     r-doc-html             r-doc-html              usr/share/R/doc/manual                        -          -
texi2html+groff      gettext-doc            gettext-doc             usr/share/doc/gettext                         -          -
Doxygen              libsdl2-doc            libsdl2-doc             usr/share/doc/libsdl2-doc/html                -          -
Doxygen/custom       libglfw3-doc           libglfw3-doc            usr/share/doc/libglfw3-dev/html               -          -
Doxygen/custom       libeigen3-doc          libeigen3-doc           usr/share/doc/libeigen3-dev/html              -          -
Sphinx/python-docs   python3.11-doc         python3.11-doc          usr/share/doc/python3.11/html/library         -          -
Sphinx/alabaster     python-setuptools-doc  python-setuptools-doc   usr/share/doc/python-setuptools-doc/html      recursive  -
Sphinx/readthedocs   python-cryptography-doc python-cryptography-doc usr/share/doc/python-cryptography-doc/html  recursive  sphinx-rtd-theme-common,fonts-lato,fonts-font-awesome
Sphinx/pallets       python-flask-doc       python-flask-doc        usr/share/doc/python-flask-doc/html           -          -
Sphinx/classic       python-mpmath-doc      python-mpmath-doc       usr/share/doc/python-mpmath-doc/html          recursive  -
Sphinx/sphinx13      sphinx-doc             sphinx-doc              usr/share/doc/sphinx-doc/html                 recursive  -
Sphinx/pydata        groonga-doc            groonga-doc             usr/share/doc/groonga-doc/en/html             recursive  -
Sphinx/zzzeeksphinx  python-sqlalchemy-doc  python-sqlalchemy-doc   usr/share/doc/python-sqlalchemy-doc/html/orm  -          -
Docutils             docutils-doc           docutils-doc            usr/share/doc/docutils-doc                    recursive  -
MkDocs               mkdocs-doc             mkdocs-doc              usr/share/doc/mkdocs/html                     recursive  libjs-bootstrap4,fonts-font-awesome
MkDocs/nature        python-markdown-doc    python-markdown-doc     usr/share/doc/python-markdown-doc/docs        recursive  mkdocs-nature
AsciiDoc             git-doc                git-doc                 usr/share/doc/git-doc                         -          -
Javadoc              libjsoup-java-doc      libjsoup-java-doc       usr/share/doc/libjsoup-java/api               recursive  -
rustdoc              rust-std               rust-doc                usr/share/doc/rust-doc/html/std               -          -
mdBook               rust-book              rust-doc                usr/share/doc/rust-doc/html/book              -          -
RDoc                 asciidoctor-doc        asciidoctor-doc         usr/share/doc/asciidoctor-doc/html            recursive  -
Haddock              libghc-megaparsec-doc  libghc-megaparsec-doc   usr/share/doc/libghc-megaparsec-doc/html      -          -
gtk-doc              libglib2.0-doc         libglib2.0-doc          usr/share/gtk-doc/html/glib                   -          -
gtk-doc/old          libcairo2-doc          libcairo2-doc           usr/share/gtk-doc/html/cairo                  -          -
qdoc                 qtsvg5-doc-html        qtsvg5-doc-html         usr/share/qt5/doc/qtsvg                       -          -
man2html             ncurses-doc            ncurses-doc             usr/share/doc/ncurses-doc/html/man            -          -
groff-html           groff                  groff                   usr/share/doc/groff-base/html                 -          -
vim2html             vim-doc                vim-doc                 usr/share/doc/vim/html                        -          -
xfpt                 exim4-doc-html         exim4-doc-html          usr/share/doc/exim4-doc-html/spec_html        -          -
Apache-XSLT          apache2-doc            apache2-doc             usr/share/doc/apache2-doc/manual/en           recursive  -
hand-written         postfix-doc            postfix-doc             usr/share/doc/postfix/html                    -          -
hand-written         lua5.2-doc             lua5.2-doc              usr/share/doc/lua5.2                          -          -
hand-written         sqlite3-doc            sqlite3-doc             usr/share/doc/sqlite3                         -          -
hand-written         libxml2-doc            libxml2-doc             usr/share/doc/libxml2/html                    -          -
'

# Every package once, in the order of first mention; each set's extras after it, to unpack into its folder.
declare -A seen=() extras=()
packages=()
while read -r generator name package folder recursive helpers; do
  [[ -n "$generator" ]] || continue
  for p in "$package" ${helpers//,/ }; do
    [[ "$p" == - || -n "${seen[$p]:-}" ]] && continue
    seen[$p]=1
    packages+=("$p")
  done
  [[ "$helpers" == - ]] || extras[$package]="${extras[$package]:-} ${helpers//,/ }"
done <<<"$SETS"

mkdir -p "$1"
cd "$1"
if ! apt-get download "${packages[@]}"; then
  apt-get update
  apt-get download "${packages[@]}"
fi
declare -A unpacked=()
while read -r generator name package folder recursive helpers; do
  [[ -n "$generator" && -z "${unpacked[$package]:-}" ]] || continue
  unpacked[$package]=1
  rm -rf "$package"
  for p in "$package" ${extras[$package]:-}; do
    archive=$(ls -t "${p}"_*.deb | head -n 1)
    dpkg -x "$archive" "$package"
  done
done <<<"$SETS"

echo "HTML folders:"
while read -r generator name package folder recursive helpers; do
  [[ -n "$generator" ]] || continue
  [[ -d "$package/$folder" ]] || { echo "$0: $package has no $folder" >&2; exit 1; }
  printf '  %-20s %-24s %s%s\n' "$generator" "$name" "$package/$folder" "$([[ $recursive == recursive ]] && echo ' --recursive')"
done <<<"$SETS"
