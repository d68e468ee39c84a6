#!/usr/bin/env bash
# End-to-end tests of velmora-recorder against a real libvlc and a loopback broadcast:
# a recording that ends by itself, SIGTERM in the middle, a stalled input restarted,
# and a bad order. Prints "N passed, N failed" and fails when any case fails.
set -u
program=$1
source_dir=${VELMORA_SOURCE:?}
work=$(mktemp -d /tmp/velmora-console-XXXXXX)
cleanup() {
  # The cases run in subshells: their servers are listed in a file.
  [ -f "$work/servers" ] && while read -r pid; do kill "$pid" 2>/dev/null; done <"$work/servers"
  rm -rf "$work"
}
trap cleanup EXIT

passed=0
failed=0
check() {  # check DESCRIPTION COMMAND...
  if "${@:2}"; then passed=$((passed + 1)); echo "ok   $1"; else failed=$((failed + 1)); echo "FAIL $1"; fi
}

hex() { printf '%s' "$1" | iconv -f UTF-8 -t WINDOWS-1252 | od -An -tx1 | tr -d ' \n'; }

"$source_dir/tools/make-broadcast" "$work/broadcast.ts" 10
serve() {  # serve [--stall-after S]: starts a server of this case, sets $port
  local port_file="$work/port.$BASHPID"
  "$source_dir/tools/serve-broadcast" "$work/broadcast.ts" --seconds 10 "$@" >"$port_file" &
  echo $! >>"$work/servers"
  for _ in $(seq 1 50); do [ -s "$port_file" ] && break; sleep 0.1; done
  port=$(cat "$port_file")
}

# A folder with the program and its profiles, as it is installed.
install_in() {
  mkdir -p "$1/Programmations"
  cp "$program" "$1/"
  cp "$source_dir/samples/Programmations/profils.xml" "$1/Programmations/"
}

# An order whose planned end (102.5 % of the duration) falls about 12 s from now:
# start k minutes before this minute, stop at this minute, 1.5 k s past it.
order_ending_soon() {
  local now seconds k
  now=$(date +%s)
  seconds=$((now % 60))
  k=$(( (2 * (seconds + 12) + 2) / 3 ))
  echo "ENR_START=$(date -d "@$((now - seconds - 60 * k))" +%Y%m%d%H%M) ENR_STOP=$(date -d "@$((now - seconds))" +%Y%m%d%H%M)"
}

# 1. A short recording ends by itself, with a valid file and the profiles written back.
case1() {
  local dir=$work/short
  install_in "$dir"
  serve
  (cd "$dir" && timeout 90 ./velmora-recorder $(order_ending_soon) \
      "ENR_FILENAME=$(hex "$dir/short.ts")" "ENR_MRL=$(hex "http://127.0.0.1:$port/live.ts")" \
      "ENR_PROFILE=$(hex 'Copie TS')" "ENR_TITLE=$(hex 'Journal télévisé')" >"$dir/out.txt" 2>"$dir/err.txt")
  echo $? >"$dir/status"
}
# 2. SIGTERM in the middle stops and cleans up the recording, and ends with 0.
case2() {
  local dir=$work/term
  install_in "$dir"
  serve
  (cd "$dir" && exec ./velmora-recorder "ENR_START=$(date +%Y%m%d%H%M)" "ENR_STOP=$(date -d '+30 minutes' +%Y%m%d%H%M)" \
      "ENR_FILENAME=$(hex "$dir/term.mpg")" "ENR_MRL=$(hex "http://127.0.0.1:$port/live.ts")" \
      "ENR_PROFILE=$(hex 'DVD MPEG-2')" >"$dir/out.txt" 2>"$dir/err.txt") &
  local pid=$!
  sleep 8
  kill -TERM "$pid"
  local waited=0
  while kill -0 "$pid" 2>/dev/null && [ $waited -lt 100 ]; do sleep 0.1; waited=$((waited + 1)); done
  wait "$pid"
  echo $? >"$dir/status"
}
# 3. A stalled broadcast is restarted after more than 25 s without growth, into the same file.
case3() {
  local dir=$work/stall
  install_in "$dir"
  serve --stall-after 3
  (cd "$dir" && exec ./velmora-recorder "ENR_START=$(date +%Y%m%d%H%M)" "ENR_STOP=$(date -d '+30 minutes' +%Y%m%d%H%M)" \
      "ENR_FILENAME=$(hex "$dir/stall.ts")" "ENR_MRL=$(hex "http://127.0.0.1:$port/live.ts")" \
      "ENR_PROFILE=$(hex 'Copie TS')" >"$dir/out.txt" 2>"$dir/err.txt") &
  local pid=$!
  local waited=0
  while ! grep -q "redémarrage" "$dir/out.txt" 2>/dev/null && [ $waited -lt 60 ]; do sleep 1; waited=$((waited + 1)); done
  stat -c %s "$dir/stall.ts" >"$dir/size.at-restart" 2>/dev/null || echo 0 >"$dir/size.at-restart"
  sleep 6
  kill -TERM "$pid"
  wait "$pid"
  echo $? >"$dir/status"
}

case1 & c1=$!
case2 & c2=$!
case3 & c3=$!
wait $c1 $c2 $c3

valid_stream() { ffprobe -v error -show_entries format=format_name -of csv=p=0 "$1" >"$1.probe" 2>&1 && grep -q "$2" "$1.probe"; }
written_back() { grep -q '></profil>' "$1/Programmations/profils.xml" && [ "$(grep -c $'\r$' "$1/Programmations/profils.xml")" -eq 4 ]; }

check "short recording ends by itself with code 0" [ "$(cat "$work/short/status")" = 0 ]
check "short recording wrote a transport stream" valid_stream "$work/short/short.ts" mpegts
check "short recording reached the end of its gauge" grep -q "10[0-9] %" "$work/short/out.txt"
check "short recording wrote the profiles back" written_back "$work/short"
check "SIGTERM ends the recording with code 0" [ "$(cat "$work/term/status")" = 0 ]
check "SIGTERM leaves a valid MPEG-2 program stream" valid_stream "$work/term/term.mpg" mpeg
check "SIGTERM writes the profiles back" written_back "$work/term"
check "stalled input is restarted" grep -q "redémarrage" "$work/stall/out.txt"
check "restarted input appends to the same file" \
  [ "$(stat -c %s "$work/stall/stall.ts")" -gt "$(cat "$work/stall/size.at-restart")" ]

bad_order() {
  local output
  output=$("$program" ENR_TITLE=41G1 2>&1)
  [ $? -ne 0 ] && [ "$output" = "'0xG1' n'est pas une valeur entière correcte." ]
}
check "a bad hexadecimal pair is refused with the error box's message" bad_order
bad_date() {
  local output
  output=$("$program" ENR_START=200713251830 2>&1)
  [ $? -ne 0 ] && [[ "$output" == "''2007/13/25 18:30:0.0'' ne correspond pas à une date et une heure correctes." ]]
}
check "an impossible date is refused with the error box's message" bad_date

for dir in short term stall; do
  if [ -s "$work/$dir/err.txt" ] && grep -q "ERROR: \(Address\|Leak\|UndefinedBehavior\)Sanitizer\|runtime error" "$work/$dir/err.txt"; then
    failed=$((failed + 1)); echo "FAIL sanitizers in $dir:"; head -30 "$work/$dir/err.txt"
  fi
done
echo "$passed passed, $failed failed"
[ $failed -eq 0 ]
