#!/usr/bin/env bash
# Sets everything up, builds Kelvor and starts the simulator on area "04".
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release --target kelvor
exec ./build/release/kelvor --area 04 "$@"
