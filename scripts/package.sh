#!/usr/bin/env bash
# Builds the Debian package kelvor_VERSION_ARCH.deb: an optimised, hardened build for /usr
# without tests and benchmarks, packed by CPack. Then checks that every shared library the
# programs load comes from a declared dependency, and runs lintian when it is installed
# (apt-get install -y lintian).
# Usage: scripts/package.sh [OUTPUT_DIR]   (default build/package)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
out=$(realpath -m "${1:-build/package}")
build=build/package-build

hardening="-D_FORTIFY_SOURCE=2 -fstack-protector-strong -fstack-clash-protection -fcf-protection"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DKELVOR_BUILD_TESTS=OFF -DKELVOR_BUILD_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="$hardening" -DCMAKE_EXE_LINKER_FLAGS="-Wl,-z,relro -Wl,-z,now" \
  -DCPACK_PACKAGE_DIRECTORY="$out" >/dev/null
cmake --build "$build" -j "$(nproc)"
(cd "$build" && cpack -G DEB -B "$out" >/dev/null)
rm -rf "$out/_CPack_Packages"
deb="$out/$(dpkg-deb -f "$out"/kelvor_*.deb Package Version Architecture |
  awk -F': ' '{ v[NR] = $2 } END { print v[1] "_" v[2] "_" v[3] ".deb" }')"
[ -f "$deb" ] || { echo "package: CPack wrote no $deb" >&2; exit 1; }

# Every library the programs load directly must belong to a package in Depends.
owner_of() {
  local f
  for f in "$(realpath "$1")" "$1"; do
    if dpkg -S "$f" >"$tmp_owner" 2>/dev/null; then
      sed -n '1s/:.*//p' "$tmp_owner"
      return
    fi
  done
  echo "?"
}
tmp_owner=$(mktemp)
trap 'rm -f "$tmp_owner"' EXIT
depends=$(dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed -E 's/^ *([^ (]+).*/\1/')
for exe in "$build/kelvor" "$build/kelvor-sim" "$build/tools/kelvor-data/kelvor-data"; do
  [ -x "$exe" ] || continue
  loaded=$(ldd "$exe")
  for lib in $(objdump -p "$exe" | awk '$1 == "NEEDED" { print $2 }'); do
    path=$(awk -v l="$lib" '$1 == l && $2 == "=>" { print $3 }' <<<"$loaded")
    owner=$(owner_of "$path")
    if ! grep -qxF "$owner" <<<"$depends"; then
      echo "package: $(basename "$exe") needs $lib of package $owner, not in Depends" >&2
      exit 1
    fi
  done
done

if command -v lintian >/dev/null; then
  lintian --fail-on error,warning "$deb"
fi
echo "$deb"
