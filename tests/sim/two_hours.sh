#!/usr/bin/env bash
# Two simulated hours of the delivered area at speed 3 with the automatic dispatcher and
# the check of the state after every tick; a broken rule fails with the runner's status 4.
# Usage: two_hours.sh KELVOR_SIM DATA_DIR
set -euo pipefail
sim=$1
data=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$data"/* "$work"/
"$sim" --dir "$work" --seed 7 --start 08:00 --set SpinEdit2=3 --until 10:00:00 \
  --auto --check --report "$work/day.json" --dump "$work/state.json"
# The report was written and tells the run's ticks.
grep -q '"ticks"' "$work/day.json"
