#!/usr/bin/env bash
# Fetches four documentation sets from Debian, each made by another generator, and unpacks them (without
# installing them) into the folder given, one subfolder per package, for scripts/compare-with-chromium.py:
#   DocBook (debian-reference-en), Texinfo (diffutils-doc), Doxygen (libsdl2-doc), Sphinx (python3.11-doc).
# Usage: bash scripts/fetch-docsets.sh FOLDER   (e.g. /work/docsets; keep it outside the repository)
set -euo pipefail
if (($# != 1)); then
  echo "usage: $0 FOLDER" >&2
  exit 2
fi
packages=(debian-reference-en diffutils-doc libsdl2-doc python3.11-doc)
mkdir -p "$1"
cd "$1"
if ! apt-get download "${packages[@]}"; then
  apt-get update
  apt-get download "${packages[@]}"
fi
for name in "${packages[@]}"; do
  archive=$(ls -t "${name}"_*.deb | head -n 1)
  rm -rf "$name"
  dpkg -x "$archive" "$name"
done
cat <<'LIST'
HTML folders:
  DocBook  debian-reference-en/usr/share/debian-reference
  Texinfo  diffutils-doc/usr/share/doc/diffutils
  Doxygen  libsdl2-doc/usr/share/doc/libsdl2-doc/html
  Sphinx   python3.11-doc/usr/share/doc/python3.11/html/library
LIST
