#!/usr/bin/env bash
# Sets everything up, builds Kelvor and runs the whole test suite, in the normal build and
# under the address and undefined-behaviour sanitizers.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/check-format.sh
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)
for preset in ${KELVOR_TEST_PRESETS:-dev asan}; do
  echo "== $preset =="
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
  # The normal build once more, installed into a temporary prefix and run from there.
  if [ "$preset" = dev ]; then bash scripts/check-install.sh build/dev; fi
done
