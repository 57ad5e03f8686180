#!/usr/bin/env bash
# Whole-process time of `tavlin-tool report` (which runs tavlin-report):
#  - the plan layout of a large plan at a small scale, about 100 pages:
#    1,500 events on lines 1-255 over 280 days, Day columns of 0.25 in and
#    lines of 0.25 in (24 days and 34 lines a Letter page with one-inch
#    margins: 12 pages across, 8 bands down);
#  - the three list reports of catalogs as full as their files allow
#    (up to 1,000 resources and calendars; 800 plans, leaving room in the
#    index for the large plan): about 470 resources, 915 calendars.
# Targets: the layout under 1 s, each list report under 0.2 s.
#
#   bench/report_bench.sh
#
# Environment: TAVLIN_TOOL (default build/tools/tavlin-tool), RUNS (timed
# runs of each report, default 7; the median is reported).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
tool=${TAVLIN_TOOL:-$root/build/tools/tavlin-tool}
runs=${RUNS:-7}
if [[ ! -x $tool ]]; then
  echo "report_bench: no tavlin-tool at $tool (build it, or set TAVLIN_TOOL)" >&2
  exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# BENCH_DATA: a data directory made by an earlier run (kept there), reused.
data=${BENCH_DATA:-$work/data}
if [[ -n ${BENCH_DATA:-} && -f $data/ztidx.dat ]]; then
  skip_making=1
else
  skip_making=0
  "$tool" init "$data"
fi
if (( ! skip_making )); then

echo "report_bench: making up to 1,000 resources and calendars, 800 plans ..." >&2
# A catalog file has a fixed number of blocks: the resource and calendar
# catalogs take what fits (each loop stops at the first record refused).
for i in $(seq -w 1 1000); do
  printf '{"rscName":"Res%s","rscDescription":"Resource number %s of the benchmark"}' "$i" "$i" >"$work/r.json"
  "$tool" resource import "$data" "$work/r.json" 2>/dev/null || break
done
for i in $(seq -w 1 1000); do
  printf '{"calName":"Cal%s","calDescription":"Calendar number %s of the benchmark","dayStart":"07:00","dayResolution":60,"schedules":[{"schedType":"Default","schedName":"Default","available":["08:00-16:00"]}]}' "$i" "$i" >"$work/c.json"
  "$tool" calendar import "$data" "$work/c.json" 2>/dev/null || break
done
# 800 plans leave room in the index for the large plan.
for i in $(seq -w 1 800); do
  printf '{"planName":"Plan%s","description":"Plan number %s of the benchmark","events":[]}' "$i" "$i" >"$work/p.json"
  "$tool" plan import "$data" "$work/p.json" 2>/dev/null || break
done
for kind in resources calendars plans; do
  echo "report_bench: $("$tool" list "$data" "$kind" | wc -l) $kind" >&2
done

echo "report_bench: making the large plan ..." >&2
awk 'BEGIN {
  split("31 28 31 30 31 30 31 31 30 31 30 31", len, " ");
  printf "{\"planName\":\"Large\",\"description\":\"1,500 events\",\"columnScale\":\"Day\",";
  printf "\"columnWidth\":25,\"lineHeight\":25,\"events\":[";
  for (i = 0; i < 1500; i++) {
    d = 60 + (i * 37) % 270; line = 1 + (i % 255);   # from 2 March 2026 (day 60 of the year, 0-based)
    m = 1; while (d >= len[m]) { d -= len[m]; m++ }
    printf "%s{\"name\":\"E%04d\",\"line\":%d,\"startTime\":\"2026-%02d-%02d 08:00\",", (i ? "," : ""), i, line, m, d + 1;
    printf "\"calcMethod\":\"Duration\",\"duration\":%d,", (1 + i % 9) * 86400;
    printf "\"assignments\":[{\"resource\":\"Time Only\",\"calendar\":\"Open\",\"usage\":100}]}";
  }
  printf "]}";
}' >"$work/large.json"
"$tool" plan import "$data" "$work/large.json"
fi

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
measure() {
  local name=$1; shift
  local times=()
  for _ in $(seq 1 "$runs"); do
    local t0 t1
    t0=$(date +%s%N)
    "$tool" report "$data" "$@" --pdf "$work/out.pdf" --paper Letter
    t1=$(date +%s%N)
    times+=($(( (t1 - t0) / 1000 )))
  done
  local pages
  pages=$(pdfinfo "$work/out.pdf" 2>/dev/null | awk '/^Pages:/ {print $2}')
  printf '%-22s %8.3f s  (%s pages, median of %d runs)\n' "$name" \
    "$(printf '%s\n' "${times[@]}" | median | awk '{print $1 / 1e6}')" "${pages:-?}" "$runs"
}
measure "layout Large" layout Large
measure "resources" resources
measure "calendars" calendars
measure "plans" plans
