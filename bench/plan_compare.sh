#!/usr/bin/env bash
# Whole-process time of `tavlin-tool plan compute` beside TaskJuggler (tj3)
# scheduling the same project, for each size given (default: 1,000 and
# 1,500 events): events in chains of ten, each 10 hours of work for one
# resource on a calendar open Monday to Friday 08:00-16:00, the first of
# each chain starting Monday 2026-03-02 08:00. TaskJuggler gets one resource
# per chain, so that neither program has to level a resource and both
# compute the same dates; the script checks that the last event of every
# chain ends at the same time in both.
#
#   bench/plan_compare.sh [EVENTS...]
#
# Environment: TAVLIN_TOOL (default build/tools/tavlin-tool), RUNS (timed
# runs of tavlin-tool per size, default 45), TJ_RUNS (timed runs of tj3 per
# size, default 5), EMPTY_PROCESS (default build/bench/empty_process, a
# static program that does nothing: the floor of any process here; /bin/true
# when it is not built), TAVLIN_TOOL_BEFORE (another tavlin-tool, say of
# an earlier commit, timed in the same rounds for a before/after).
# The runs of all programs are interleaved, and each reports the median of
# its runs; a ratio counts only between programs measured in one run.
# tj3 comes from the Debian package "tj3", installed here when missing (as
# root); without it only tavlin-tool is measured.
#
# Targets: at least 600 times faster than tj3 on each size, and a peak
# memory of one compute of 1,500 events of at most 2,900 KB.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
tool=${TAVLIN_TOOL:-$root/build/tools/tavlin-tool}
before=${TAVLIN_TOOL_BEFORE:-}
runs=${RUNS:-45}
tj_runs=${TJ_RUNS:-5}
floor=${EMPTY_PROCESS:-$root/build/bench/empty_process}
sizes=("$@")
(( ${#sizes[@]} > 0 )) || sizes=(1000 1500)
readonly ratio_target=600 peak_target_kb=2900

if [[ ! -x $tool ]]; then
  echo "plan_compare: no tavlin-tool at $tool (build it, or set TAVLIN_TOOL)" >&2
  exit 1
fi
if [[ -n $before && ! -x $before ]]; then
  echo "plan_compare: no tavlin-tool at $before (TAVLIN_TOOL_BEFORE)" >&2
  exit 1
fi
floor_name="empty static program"
if [[ ! -x $floor ]]; then
  floor=/bin/true
  floor_name="/bin/true (build bench/empty_process for the static floor)"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/plan_compare.XXXXXX")
trap 'rm -rf "$work"' EXIT
export TAVLIN_HOME=$work/home TAVLIN_NOW="2026-03-01 09:00:00"
mkdir -p "$TAVLIN_HOME"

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
ms() { printf '%d.%03d ms' $(( $1 / 1000 )) $(( $1 % 1000 )); }

have_tj3=1
if ! command -v tj3 > /dev/null; then
  echo "plan_compare: installing tj3 (Debian package \"tj3\")" >&2
  if ! { apt-get install -y tj3 > "$work/apt.log" 2>&1 || { apt-get update > /dev/null 2>&1 && apt-get install -y tj3 > "$work/apt.log" 2>&1; }; }; then
    echo "plan_compare: tj3 cannot be installed; only tavlin-tool is measured" >&2
    tail -3 "$work/apt.log" >&2 || true
    have_tj3=0
  fi
fi

name() { printf 'C%03dE%02d' "$1" "$2"; }
failed=0

# Makes the project of $1 events for both programs in $work/$1, checks the
# ends, and runs the interleaved rounds.
compare() {
  local events=$1 dir=$work/$1 c e i r
  local chains=$(( (events + 9) / 10 ))
  local data=$dir/data
  mkdir -p "$dir"
  "$tool" init "$data"
  cat > "$dir/weekdays.json" <<'EOF'
{"calName": "Weekdays", "calDescription": "Monday to Friday 08:00-16:00", "calClass": "",
 "dayStart": "07:00", "dayResolution": 60,
 "schedules": [
   {"schedType": "Default", "schedName": "Default", "available": ["08:00-16:00"]},
   {"schedType": "Pattern", "schedName": "Weekend", "weekdays": ["Sun", "Sat"], "available": []}]}
EOF
  cat > "$dir/worker.json" <<'EOF'
{"rscName": "Worker", "rscCalendar": "Weekdays", "costAmount": 45, "costMinutes": 60,
 "incomeAmount": 70, "incomeMinutes": 60}
EOF
  "$tool" calendar import "$data" "$dir/weekdays.json"
  "$tool" resource import "$data" "$dir/worker.json"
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
  } > "$dir/plan.json"
  "$tool" plan import "$data" "$dir/plan.json"
  "$tool" plan compute "$data" Compare > "$dir/tavlin.csv"
  if [[ -n $before ]] && ! "$before" plan compute "$data" Compare | cmp -s - "$dir/tavlin.csv"; then
    echo "plan_compare: $events events: the two tavlin-tools write different CSV" >&2
    failed=1
  fi

  echo "--- $events events"
  # Peak memory of one compute, when GNU time is there.
  local peak_before=""
  if [[ -x /usr/bin/time ]]; then
    /usr/bin/time -f '%M' -o "$dir/peak.kb" "$tool" plan compute "$data" Compare > /dev/null
    if [[ -n $before ]]; then
      /usr/bin/time -f '%M' -o "$dir/peak_before.kb" "$before" plan compute "$data" Compare > /dev/null
      peak_before=" (before: $(cat "$dir/peak_before.kb") KB)"
    fi
    local peak
    peak=$(cat "$dir/peak.kb")
    if (( events == 1500 )); then
      local verdict=met
      (( peak <= peak_target_kb )) || { verdict="NOT met"; failed=1; }
      printf 'peak memory of one compute: %d KB%s (target: at most %d KB): %s\n' \
        "$peak" "$peak_before" "$peak_target_kb" "$verdict"
    else
      printf 'peak memory of one compute: %d KB%s\n' "$peak" "$peak_before"
    fi
  fi

  local tjp=$dir/compare.tjp
  if (( have_tj3 )); then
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
        local id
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
    cp "$tjp" "$dir/check.tjp"
    cat >> "$dir/check.tjp" <<'EOF'
taskreport ends "ends" { formats csv columns id, end timeformat "%Y-%m-%d %H:%M" }
EOF
    (cd "$dir" && tj3 --silent check.tjp > /dev/null)
    awk -F, 'NR > 1 { split($1, parts, "E"); if ((parts[2] + 0) == 9) print $1 "," substr($4, 1, 16) }' \
      "$dir/tavlin.csv" | sort > "$dir/tavlin.ends"
    tr -d '"' < "$dir/ends.csv" | tr ';' ',' | awk -F, 'NR > 1 && $1 ~ /e09$/ { print toupper($1) "," $2 }' \
      | sort > "$dir/tj3.ends"
    if [[ -s $dir/tj3.ends ]] && cmp -s "$dir/tavlin.ends" "$dir/tj3.ends"; then
      echo "same ends: the last event of each of the $chains chains ends at the same time in both"
    else
      echo "plan_compare: the ends differ (first lines: tavlin-tool, then tj3)" >&2
      head -3 "$dir/tavlin.ends" "$dir/tj3.ends" >&2
      failed=1
    fi
  fi

  # Rounds: `runs / tj_runs` runs each of tavlin-tool, the floor (and the
  # tool before), each timed alone, then one run of tj3. Interleaved, so a
  # change in the machine's load during the script falls on all alike.
  : > "$dir/tavlin.us"; : > "$dir/floor.us"; : > "$dir/before.us"; : > "$dir/tj3.us"
  local per=$(( (runs + tj_runs - 1) / tj_runs )) k
  for (( r = 0; r < tj_runs; r++ )); do
    for (( k = 0; k < per; k++ )); do
      run_us "$tool" plan compute "$data" Compare >> "$dir/tavlin.us"
      run_us "$floor" >> "$dir/floor.us"
      [[ -z $before ]] || run_us "$before" plan compute "$data" Compare >> "$dir/before.us"
    done
    if (( have_tj3 )); then
      (cd "$dir" && run_us tj3 --silent --no-reports compare.tjp) >> "$dir/tj3.us"
    fi
  done

  local tavlin_us floor_us
  tavlin_us=$(median < "$dir/tavlin.us")
  floor_us=$(median < "$dir/floor.us")
  printf 'tavlin-tool plan compute:     %s (median of %d runs)\n' "$(ms "$tavlin_us")" "$(wc -l < "$dir/tavlin.us")"
  if [[ -n $before ]]; then
    local before_us
    before_us=$(median < "$dir/before.us")
    printf 'tavlin-tool before:           %s (%s)\n' "$(ms "$before_us")" "$before"
  fi
  printf 'floor, %s: %s\n' "$floor_name" "$(ms "$floor_us")"
  if (( have_tj3 )); then
    local tj3_us
    tj3_us=$(median < "$dir/tj3.us")
    printf 'tj3 --no-reports, same project: %s (median of %d runs)\n' "$(ms "$tj3_us")" "$tj_runs"
    awk -v a="$tj3_us" -v b="$tavlin_us" -v f="$floor_us" -v p="${before_us:-0}" -v target="$ratio_target" 'BEGIN {
      ratio = a / b
      verdict = (ratio >= target) ? "met" : "NOT met"
      if (p > 0) printf "tavlin-tool before was %.0f times faster than tj3\n", a / p
      printf "tavlin-tool is %.0f times faster than tj3 by the medians (target: at least %d): %s\n", ratio, target, verdict
      printf "(the floor alone would be %.0f times faster)\n", a / f
    }'
    awk -v a="$tj3_us" -v b="$tavlin_us" -v t="$ratio_target" 'BEGIN { exit !(a / b >= t) }' || failed=1
  fi
}

for events in "${sizes[@]}"; do compare "$events"; done
exit "$failed"
