#!/usr/bin/env bash
# Prints which folder of src/ includes which (the include matrix) and fails when an include
# points up the floors of the program or sideways between the two front ends.
#
# Floors from the ground up; a folder may include only its own floor's folder and those
# below it:
#   platform, base, layout, display, interlocking, trains, traffic, running, commands,
#   records, windows, shell, and on the roof app and sim (which do not include each other).
set -euo pipefail
cd "$(dirname "$0")/../src"

floor() {
  case "$1" in
    platform) echo 0 ;; base) echo 1 ;; layout) echo 2 ;; display) echo 3 ;;
    interlocking) echo 4 ;; trains) echo 5 ;; traffic) echo 6 ;; running) echo 7 ;;
    commands) echo 8 ;; records) echo 9 ;; windows) echo 10 ;; shell) echo 11 ;;
    app | sim) echo 12 ;; *) echo -1 ;;
  esac
}

status=0
for dir in */; do
  dir=${dir%/}
  from=$(floor "$dir")
  if [ "$from" -lt 0 ]; then
    echo "src/$dir: a folder without a floor; add it to scripts/check-floors.sh" >&2
    status=1
    continue
  fi
  printf '%-13s ->' "$dir"
  while read -r count to; do
    printf ' %s %s' "$to" "$count"
  done < <(grep -rhoE '^#include "[a-z_]+/' "$dir" | sed -E 's/#include "([a-z_]+)\//\1/' | sort | uniq -c)
  printf '\n'
  while IFS=: read -r file line include; do
    to=$(echo "$include" | sed -E 's/#include "([a-z_]+)\/.*/\1/')
    [ "$to" = "$dir" ] && continue
    level=$(floor "$to")
    if [ "$level" -gt "$from" ] || { [ "$level" -eq "$from" ] && [ "$from" -eq 12 ]; }; then
      echo "src/$file:$line: $dir includes $to, which lies above it" >&2
      status=1
    fi
  done < <(grep -rnE '^#include "[a-z_]+/' "$dir")
done
exit $status
