#!/usr/bin/env bash
# Installs a build into a temporary prefix and runs the installed programs there as a new
# user would: from an empty directory, with an empty home, far from the source tree. A
# missing install rule, or a program that finds its data set only in the source tree,
# fails here.
# Usage: scripts/check-install.sh [BUILD_DIR]   (default build/dev)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build/dev}")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

fail() {
  echo "check-install: $*" >&2
  exit 1
}

cmake --install "$build" --prefix "$tmp/prefix" >/dev/null

expected=(
  bin/kelvor-sim bin/kelvor-data
  share/kelvor/data/04/topo04.dat share/kelvor/data/04/GVD_04.DAT
  share/kelvor/data/04/HDKV04.TXT share/kelvor/data/04/spec8.fon share/kelvor/data/04/zv1.wav
  share/man/man1/kelvor.1.gz share/man/man1/kelvor-sim.1.gz share/man/man1/kelvor-data.1.gz
  share/applications/cz.kelvor.Kelvor.desktop share/metainfo/cz.kelvor.Kelvor.metainfo.xml
  share/icons/hicolor/scalable/apps/kelvor.svg
  share/doc/kelvor/copyright share/doc/kelvor/changelog.gz
)
for size in 16 22 24 32 48 64 128 256; do
  expected+=("share/icons/hicolor/${size}x${size}/apps/kelvor.png")
done
if [ -x "$build/kelvor" ]; then expected+=(bin/kelvor); fi
for f in "${expected[@]}"; do
  [ -f "$tmp/prefix/$f" ] || fail "the installation lacks $f"
done
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$tmp/prefix/share/applications/cz.kelvor.Kelvor.desktop"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net --explain "$tmp/prefix/share/metainfo/cz.kelvor.Kelvor.metainfo.xml" \
    >/dev/null || fail "the AppStream metainfo does not validate"
fi

# First start of the installed runner: it prepares the per-user directory from the
# installed data set and runs two simulated minutes on area 04. Then the same with the
# installation moved elsewhere, where only the path relative to the program leads to it.
run() {
  local prefix=$1 home=$2
  mkdir -p "$home" "$tmp/run"
  (cd "$tmp/run" && env -u XDG_DATA_HOME HOME="$home" QT_QPA_PLATFORM=offscreen \
    "$prefix/bin/kelvor-sim" --seed 1 --start 08:00 --until 08:02:00 \
    --dump "$tmp/run/state.json") || fail "the installed kelvor-sim in $prefix failed"
  [ -s "$tmp/run/state.json" ] || fail "the installed kelvor-sim wrote no dump"
  local user="$home/.local/share/kelvor/04"
  for f in "$prefix"/share/kelvor/data/04/*; do
    cmp -s "$f" "$user/$(basename "$f")" || fail "$user does not hold $(basename "$f")"
  done
  rm -f "$tmp/run/state.json"
}
run "$tmp/prefix" "$tmp/home"
mv "$tmp/prefix" "$tmp/moved"
run "$tmp/moved" "$tmp/home2"

"$tmp/moved/bin/kelvor-data" lint "$tmp/moved/share/kelvor/data/04" >/dev/null ||
  fail "kelvor-data lint refuses the installed data set"
if [ -x "$tmp/moved/bin/kelvor" ]; then
  QT_QPA_PLATFORM=offscreen "$tmp/moved/bin/kelvor" --help >/dev/null 2>&1 ||
    fail "the installed kelvor does not start"
fi
echo "check-install: the installation from $build works"
