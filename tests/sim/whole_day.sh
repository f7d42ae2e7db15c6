#!/usr/bin/env bash
# The delivered area's whole timetable day, from before its first train to midnight, at
# speed 3 with the automatic dispatcher at the desk (it sets the routes and consents to the
# neighbour stations' offers) and the check of the state after every tick. The release
# hands over every timetable train due in the run and extra trains at the panel's
# frequency; every train that entered is in the diary, and the dump counts the same.
# The day is fixed (Monday), so that the figures do not follow the calendar.
# Usage: whole_day.sh KELVOR_SIM DATA_DIR
set -euo pipefail
sim=$1
data=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$data"/* "$work"/
"$sim" --dir "$work" --seed 7 --day 1 --start 03:30 --set SpinEdit2=3 --set SpinEdit3=3 \
  --until 23:59:59 --auto --check --report "$work/day.json" --dump "$work/state.json"

fail() {
  echo "whole_day.sh: $*" >&2
  exit 1
}
# The value of a number field of a JSON file written one field a line.
field() {
  grep -o "\"$2\": *-\?[0-9]*" "$1" | head -n 1 | grep -o -- '-\?[0-9]*$'
}

report=$work/day.json
state=$work/state.json
grep -q '"timetableTrainsNotReleased": \[\]' "$report" ||
  fail "timetable trains due in the run were not handed over: $(tr -d '\n' <"$report" |
    grep -o '"timetableTrainsNotReleased": \[[^]]*\]')"

# The day has over a hundred timetable trains that run.
handed=$(field "$report" timetableTrainsHandedOver)
[ "$handed" -ge 100 ] || fail "only $handed timetable trains handed over"

# Extra trains at the interval of frequency 3 (7396 units) over the 738000 units from
# 03:30 to midnight: 99 at most, a few fewer when every unscheduled line ran lately.
interval=$(field "$report" extraTrainInterval)
[ "$interval" -eq 7396 ] || fail "extra-train interval $interval"
extras=$(field "$report" extraTrainsHandedOver)
[ "$extras" -ge 85 ] && [ "$extras" -le 100 ] ||
  fail "$extras extra trains handed over in 738000 units at an interval of $interval"

# The trains that entered are in the diary and in the dump.
entered=$(field "$report" timetableTrainsEntered)
entered_extras=$(field "$report" extraTrainsEntered)
[ "$entered_extras" -ge 1 ] || fail "no extra train entered"
# The dispatcher routes the trains in, through and out, keeps a track of each crossing
# station for the trains coming the other way, and works the banking engine of Pn 55101 (out
# of the locomotive track, behind the train at Dubnice, uncoupled at Březová): on a working
# day 106 of the 108 timetable trains handed over enter, 109 trains leave, and a few wait
# at midnight.
[ "$entered" -ge 100 ] || fail "only $entered timetable trains entered"
left=$(field "$report" trainsLeftArea)
[ "$left" -ge 100 ] || fail "only $left trains left the area"
waiting=$(grep -c '"signal":' "$report" || true)
[ "$waiting" -le 6 ] || fail "$waiting trains wait at midnight"
! grep -q '"train": "55101"' "$report" || fail "Pn 55101 still waits at midnight"
! grep -q '"reason": "\(čeká na postrk\|odvěšuje se postrk\)"' "$report" ||
  fail "a train waits at midnight for its banking engine"
[ "$(field "$state" bankerMoves)" -ge 2 ] || fail "the banking engine was not brought"
[ "$(field "$state" bankersDetached)" -ge 1 ] || fail "the banking engine was not uncoupled"
[ "$(field "$state" releasedTrains)" -eq "$entered" ] || fail "the dump counts otherwise"
[ "$(field "$state" releasedExtraTrains)" -eq "$entered_extras" ] ||
  fail "the dump counts other extra trains"
lines=$(grep -a -c '>VL\.[^ ]* VSTUPUJE ZE ST\.' "$work/denik.txt" || true)
[ "$lines" -eq $((entered + entered_extras)) ] ||
  fail "$lines diary lines for $((entered + entered_extras)) trains that entered"
echo "whole day: $handed timetable and $extras extra trains handed over," \
  "$entered and $entered_extras entered"

# Another working day (Wednesday) runs as far: every timetable train due is handed over,
# both banked trains (55101 in the morning, 55103 in the afternoon) get their banker, and
# neither waits at the end.
wednesday=$work/wednesday
mkdir "$wednesday"
cp "$data"/* "$wednesday"/
"$sim" --dir "$wednesday" --seed 7 --day 3 --start 03:30 --set SpinEdit2=3 --set SpinEdit3=3 \
  --until 23:59:59 --auto --check --report "$wednesday/day.json" \
  --dump "$wednesday/state.json" >/dev/null
grep -q '"timetableTrainsNotReleased": \[\]' "$wednesday/day.json" ||
  fail "on Wednesday timetable trains due were not handed over"
wednesday_entered=$(field "$wednesday/day.json" timetableTrainsEntered)
wednesday_left=$(field "$wednesday/day.json" trainsLeftArea)
[ "$wednesday_entered" -ge 100 ] && [ "$wednesday_left" -ge 100 ] ||
  fail "on Wednesday $wednesday_entered timetable trains entered and $wednesday_left left"
[ "$(grep -c '"signal":' "$wednesday/day.json")" -le 6 ] ||
  fail "on Wednesday too many trains wait at midnight"
! grep -q '"train": "5510[13]"' "$wednesday/day.json" ||
  fail "on Wednesday a banked freight train still waits at midnight"
[ "$(field "$wednesday/state.json" bankersDetached)" -ge 1 ] ||
  fail "on Wednesday no banking engine was uncoupled"
echo "Wednesday: $wednesday_entered timetable trains entered, $wednesday_left trains left"

# On a Sunday the light engines to Dubnice do not run: the whole day flows, every timetable
# train handed over enters, and at midnight no train waits but the last one that ends at
# Kamenná Lhota.
sunday=$work/sunday
mkdir "$sunday"
cp "$data"/* "$sunday"/
"$sim" --dir "$sunday" --seed 7 --day 7 --start 03:30 --set SpinEdit2=3 --set SpinEdit3=3 \
  --until 23:59:59 --auto --check --report "$sunday/day.json" >/dev/null
grep -q '"timetableTrainsNotEntered": \[\]' "$sunday/day.json" ||
  fail "on Sunday timetable trains did not enter: $(tr -d '\n' <"$sunday/day.json" |
    grep -o '"timetableTrainsNotEntered": \[[^]]*\]')"
sunday_entered=$(field "$sunday/day.json" timetableTrainsEntered)
sunday_left=$(field "$sunday/day.json" trainsLeftArea)
[ "$sunday_entered" -ge 85 ] && [ "$sunday_left" -ge 85 ] ||
  fail "on Sunday $sunday_entered timetable trains entered and $sunday_left left"
[ "$(grep -c '"signal":' "$sunday/day.json")" -le 2 ] ||
  fail "on Sunday trains still wait at midnight"
echo "Sunday: $sunday_entered timetable trains entered, $sunday_left trains left"
