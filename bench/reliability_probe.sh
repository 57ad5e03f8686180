#!/usr/bin/env bash
# Longer probes of the data directory from outside, with the built
# tavlin-tool: what the unit tests check in a few hundred rounds, here for
# as long as you like.
#
#   bench/reliability_probe.sh [SECONDS]    # default 30 per probe
#
#  1. readers racing writers: two writers replace plans P and Q in turn
#     while a reader exports P; every export must be P's, with exit 0;
#  2. kill -9 during imports: imports killed at random moments; afterwards
#     every plan the tool reported as imported is there and readable, the
#     next writer leaves the directory clean, and no plan file name is lost
#     to leftovers;
#  3. hostile entries: a pipe named like a catalog and links named like
#     working copies; every command must finish within a few seconds.
#
# Prints one line per probe and exits non-zero when one fails.
set -uo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
tool=${TAVLIN_TOOL:-build/tools/tavlin-tool}
[ -x "$tool" ] || { echo "build $tool first (cmake --build build --target tavlin-tool)"; exit 2; }
work=$(mktemp -d /tmp/tavlin_probe.XXXXXX)
trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$work"' EXIT
status=0

plan_json() {  # NAME DESCRIPTION
  printf '{"planName": "%s", "description": "%s", "events": [{"name": "Weld", "line": 1, "startTime": "2026-03-02 08:00", "calcMethod": "Duration", "duration": 36000, "assignments": [{"resource": "Time Only", "calendar": "Open"}]}]}' "$1" "$2"
}

# --- 1. readers racing writers -------------------------------------------------
dir=$work/race
"$tool" init "$dir" >/dev/null
plan_json P "plan P" >"$work/p.json"
plan_json Q "plan Q" >"$work/q.json"
"$tool" plan import "$dir" "$work/p.json" && "$tool" plan import "$dir" "$work/q.json"
end=$((SECONDS + seconds))
for w in 1 2; do
  ( while [ $SECONDS -lt $end ]; do
      "$tool" plan import "$dir" "$work/p.json" --replace 2>/dev/null
      "$tool" plan import "$dir" "$work/q.json" --replace 2>/dev/null
    done ) &
done
reads=0 wrong=0 failed=0
while [ $SECONDS -lt $end ]; do
  if out=$("$tool" plan export "$dir" P 2>"$work/err"); then
    case $out in *'"plan P"'*) ;; *) wrong=$((wrong + 1)) ;; esac
  else
    failed=$((failed + 1)); head -1 "$work/err"
  fi
  reads=$((reads + 1))
done
wait
echo "readers racing writers: $reads exports of P, $wrong with another plan's data, $failed failed"
[ $wrong -eq 0 ] && [ $failed -eq 0 ] || status=1

# --- 2. kill -9 during imports -------------------------------------------------
dir=$work/kill
"$tool" init "$dir" >/dev/null
end=$((SECONDS + seconds))
kills=0 done_ok=0
: >"$work/imported"
while [ $SECONDS -lt $end ]; do
  n=$((kills + done_ok))
  plan_json "K$n" "killed $n" >"$work/k.json"
  "$tool" plan import "$dir" "$work/k.json" 2>/dev/null && echo "K$n" >>"$work/imported" &
  pid=$!
  sleep "0.0$((RANDOM % 4))$((RANDOM % 10))"  # 0 to 39 ms: some finish, most do not
  if kill -9 $pid 2>/dev/null; then kills=$((kills + 1)); else done_ok=$((done_ok + 1)); fi
  wait $pid 2>/dev/null
done
lost=0
while read -r name; do
  "$tool" plan compute "$dir" "$name" >/dev/null 2>&1 || lost=$((lost + 1))
done <"$work/imported"
"$tool" init "$dir" >/dev/null  # the next writer rolls back what was left
leftovers=$("$tool" check "$dir" | wc -l)
plan_json Last "after the kills" >"$work/k.json"
"$tool" plan import "$dir" "$work/k.json" >/dev/null 2>&1; last=$?
echo "kill -9 during imports: $kills killed, $(wc -l <"$work/imported") acknowledged, $lost of those lost, $leftovers findings after the next writer, next import exit $last"
[ $lost -eq 0 ] && [ "$leftovers" -eq 0 ] && [ $last -eq 0 ] || status=1

# --- 3. hostile entries ----------------------------------------------------------
dir=$work/hostile
"$tool" init "$dir" >/dev/null
"$tool" plan import "$dir" "$work/p.json" >/dev/null
rm "$dir/ztrsc.dat" && mkfifo "$dir/ztrsc.dat"
for i in 0 1 2 3 4 5 6 7; do ln -s "$work/outside" "$dir/~ZT000$i.TMP"; done
hung=0
for cmd in "list $dir resources" "plan compute $dir P" "plan export $dir P" "check $dir" "check $dir --repair" \
           "plan import $dir $work/q.json" "report $dir resources --pdf $work/r.pdf"; do
  timeout 10 "$tool" $cmd >/dev/null 2>&1
  [ $? -eq 124 ] && { hung=$((hung + 1)); echo "  hung: $cmd"; }
done
written=0; [ -e "$work/outside" ] && written=1
echo "hostile entries: $hung commands hung, $written writes through a planted link"
[ $hung -eq 0 ] && [ $written -eq 0 ] || status=1
exit $status
