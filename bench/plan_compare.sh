#!/usr/bin/env bash
# Whole-process time of `tavlin-tool plan compute` beside TaskJuggler (tj3)
# scheduling the same project: EVENTS events (default 1,000) in chains of
# ten, each 10 hours of work for one resource on a calendar open Monday to
# Friday 08:00-16:00, the first of each chain starting Monday 2026-03-02
# 08:00. TaskJuggler gets one resource per chain, so that neither program
# has to level a resource and both compute the same dates; the script
# checks that the last event of every chain ends at the same time in both.
#
#   bench/plan_compare.sh [EVENTS]
#
# Environment: TAVLIN_TOOL (default build/tools/tavlin-tool), RUNS (timed
# runs of tavlin-tool, default 21), TJ_RUNS (timed runs of tj3, default 3).
# The runs of the two programs are interleaved, and each side reports the
# median of its runs.
# tj3 comes from the Debian package "tj3", installed here when missing (as
# root); without it only the tavlin-tool side is measured.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
events=${1:-1000}
tool=${TAVLIN_TOOL:-$root/build/tools/tavlin-tool}
runs=${RUNS:-21}
tj_runs=${TJ_RUNS:-3}
chains=$(( (events + 9) / 10 ))

if [[ ! -x $tool ]]; then
  echo "plan_compare: no tavlin-tool at $tool (build it, or set TAVLIN_TOOL)" >&2
  exit 1
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/plan_compare.XXXXXX")
trap 'rm -rf "$work"' EXIT
export TAVLIN_HOME=$work/home TAVLIN_NOW="2026-03-01 09:00:00"
mkdir -p "$TAVLIN_HOME"
data=$work/data

# Wall-clock microseconds of one run of a command, its output discarded,
# read from the shell's own clock so that no clock program is started.
if [[ -z ${EPOCHREALTIME:-} ]]; then
  echo "plan_compare: needs bash 5 or later (EPOCHREALTIME)" >&2
  exit 1
fi
run_us() {
  local start=${EPOCHREALTIME/[.,]/}
  "$@" > /dev/null
  local end=${EPOCHREALTIME/[.,]/}
  echo $(( 10#$end - 10#$start ))
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# --- The project for tavlin-tool.
"$tool" init "$data"
cat > "$work/weekdays.json" <<'EOF'
{"calName": "Weekdays", "calDescription": "Monday to Friday 08:00-16:00", "calClass": "",
 "dayStart": "07:00", "dayResolution": 60,
 "schedules": [
   {"schedType": "Default", "schedName": "Default", "available": ["08:00-16:00"]},
   {"schedType": "Pattern", "schedName": "Weekend", "weekdays": ["Sun", "Sat"], "available": []}]}
EOF
cat > "$work/worker.json" <<'EOF'
{"rscName": "Worker", "rscCalendar": "Weekdays", "costAmount": 45, "costMinutes": 60,
 "incomeAmount": 70, "incomeMinutes": 60}
EOF
"$tool" calendar import "$data" "$work/weekdays.json"
"$tool" resource import "$data" "$work/worker.json"

name() { printf 'C%03dE%02d' "$1" "$2"; }
{
  echo '{"planName": "Compare", "events": ['
  for (( i = 0; i < events; i++ )); do
    c=$(( i / 10 )); e=$(( i % 10 ))
    (( i > 0 )) && echo ','
    printf '{"name": "%s", "line": %d, "calcMethod": "Time for all Resources", "quantityAll": 36000,' \
      "$(name $c $e)" $(( c % 255 + 1 ))
    printf ' "assignments": [{"resource": "Worker", "calendar": "Weekdays"}]'
    if (( e == 0 )); then
      printf ', "startTime": "2026-03-02 08:00"}'
    else
      printf ', "predecessors": ["%s"]}' "$(name $c $(( e - 1 )))"
    fi
  done
  echo ']}'
} > "$work/plan.json"
"$tool" plan import "$data" "$work/plan.json"
"$tool" plan compute "$data" Compare > "$work/tavlin.csv"
# Peak memory of one compute (target: under 3 MB), when GNU time is there.
if [[ -x /usr/bin/time ]]; then
  /usr/bin/time -f '%M' -o "$work/peak.kb" "$tool" plan compute "$data" Compare > /dev/null
  printf 'tavlin-tool plan compute, %d events: peak memory %d KB\n' "$events" "$(cat "$work/peak.kb")"
fi

# Runs of both programs are interleaved (below), so that a change in the
# machine's load during the script falls on both alike.
report_tavlin() {
  tavlin_us=$(median < "$work/tavlin.us")
  floor_us=$(median < "$work/floor.us")
  printf 'tavlin-tool plan compute, %d events: %d.%03d ms (median of %d runs)\n' \
    "$events" $(( tavlin_us / 1000 )) $(( tavlin_us % 1000 )) "$(wc -l < "$work/tavlin.us")"
  printf 'starting a process here (/bin/true):   %d.%03d ms\n' \
    $(( floor_us / 1000 )) $(( floor_us % 1000 ))
}
: > "$work/tavlin.us"
: > "$work/floor.us"
: > "$work/tj3.us"
# One round: `runs / tj_runs` runs of tavlin-tool and of /bin/true, each
# timed alone, then one run of tj3 when it is there.
round() {
  local per=$(( (runs + tj_runs - 1) / tj_runs )) k
  for (( k = 0; k < per; k++ )); do
    run_us "$tool" plan compute "$data" Compare >> "$work/tavlin.us"
    run_us /bin/true >> "$work/floor.us"
  done
  if [[ ${1:-} == tj3 ]]; then
    (cd "$work" && run_us tj3 --silent --no-reports compare.tjp) >> "$work/tj3.us"
  fi
}

# --- The same project for TaskJuggler.
if ! command -v tj3 > /dev/null; then
  echo "plan_compare: installing tj3 (Debian package \"tj3\")" >&2
  if ! { apt-get install -y tj3 > "$work/apt.log" 2>&1 || { apt-get update > /dev/null 2>&1 && apt-get install -y tj3 > "$work/apt.log" 2>&1; }; }; then
    echo "plan_compare: tj3 cannot be installed; only tavlin-tool is measured" >&2
    tail -3 "$work/apt.log" >&2 || true
    for (( r = 0; r < tj_runs; r++ )); do round; done
    report_tavlin
    exit 0
  fi
fi

tjp=$work/compare.tjp
{
  echo 'project compare "Compare" 2026-03-02 +1y {'
  echo '  timezone "UTC"'
  echo '  timeformat "%Y-%m-%d %H:%M"'
  echo '  now 2026-03-01'
  echo '  workinghours mon - fri 8:00 - 16:00'
  echo '  workinghours sat, sun off'
  echo '}'
  for (( c = 0; c < chains; c++ )); do printf 'resource r%03d "Worker %d"\n' $c $c; done
  for (( i = 0; i < events; i++ )); do
    c=$(( i / 10 )); e=$(( i % 10 ))
    id=$(name $c $e | tr 'CE' 'ce')
    if (( e == 0 )); then
      printf 'task %s "%s" { effort 10h allocate r%03d start 2026-03-02-08:00 }\n' "$id" "$id" $c
    else
      printf 'task %s "%s" { effort 10h allocate r%03d depends %s }\n' "$id" "$id" $c \
        "$(name $c $(( e - 1 )) | tr 'CE' 'ce')"
    fi
  done
} > "$tjp"

# One run with a report of every task's end, to check the dates.
cp "$tjp" "$work/check.tjp"
cat >> "$work/check.tjp" <<'EOF'
taskreport ends "ends" { formats csv columns id, end timeformat "%Y-%m-%d %H:%M" }
EOF
(cd "$work" && tj3 --silent check.tjp > /dev/null)
awk -F, 'NR > 1 { split($1, parts, "E"); if ((parts[2] + 0) == 9) print $1 "," substr($4, 1, 16) }' \
  "$work/tavlin.csv" | sort > "$work/tavlin.ends"
tr -d '"' < "$work/ends.csv" | tr ';' ',' | awk -F, 'NR > 1 && $1 ~ /e09$/ { print toupper($1) "," $2 }' \
  | sort > "$work/tj3.ends"
if [[ -s $work/tj3.ends ]] && cmp -s "$work/tavlin.ends" "$work/tj3.ends"; then
  echo "same ends: the last event of each of the $chains chains ends at the same time in both"
else
  echo "plan_compare: the ends differ (first lines: tavlin-tool, then tj3)" >&2
  head -3 "$work/tavlin.ends" "$work/tj3.ends" >&2
fi

for (( r = 0; r < tj_runs; r++ )); do round tj3; done
report_tavlin
tj3_us=$(median < "$work/tj3.us")
printf 'tj3 --no-reports, same project:          %d.%03d ms (median of %d runs)\n' \
  $(( tj3_us / 1000 )) $(( tj3_us % 1000 )) "$tj_runs"
target=$(( events > 1000 ? 500 : 600 ))
awk -v a="$tj3_us" -v b="$tavlin_us" -v target="$target" 'BEGIN {
  ratio = a / b
  verdict = (ratio >= target) ? "met" : "NOT met"
  printf "tavlin-tool is %.0f times faster by the medians (target: at least %d): %s\n", ratio, target, verdict
}'
