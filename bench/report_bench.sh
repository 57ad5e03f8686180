#!/usr/bin/env bash
# Whole-process time of `tavlin-tool report` (which runs tavlin-report):
#  - the plan layout of a large plan at a small scale, about 100 pages:
#    1,500 events on lines 1-255 over 280 days, Day columns of 0.25 in and
#    lines of 0.25 in (24 days and 34 lines a Letter page with one-inch
#    margins: 12 pages across, 8 bands down);
#  - the three list reports of catalogs of 1,000 records (1,000 resources,
#    1,000 calendars, 1,000 plans in the index).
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
data=$work/data
"$tool" init "$data"

echo "report_bench: making 1,000 resources, 1,000 calendars, 1,000 plans ..." >&2
for i in $(seq -w 1 1000); do
  printf '{"rscName":"Res%s","rscDescription":"Resource number %s of the benchmark"}' "$i" "$i" >"$work/r.json"
  "$tool" resource import "$data" "$work/r.json"
  printf '{"calName":"Cal%s","calDescription":"Calendar number %s of the benchmark","schedules":[{"schedType":"Default","schedName":"Default","available":["08:00-16:00"]}]}' "$i" "$i" >"$work/c.json"
  "$tool" calendar import "$data" "$work/c.json"
  printf '{"planName":"Plan%s","description":"Plan number %s of the benchmark","events":[]}' "$i" "$i" >"$work/p.json"
  "$tool" plan import "$data" "$work/p.json"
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
measure "resources (1,000)" resources
measure "calendars (1,000)" calendars
measure "plans (1,000)" plans
