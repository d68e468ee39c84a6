#!/usr/bin/env bash
# End-to-end tests that the runner records what was asked, with the real recorder on a
# loopback broadcast: priority decides which recordings start and stops a lower one,
# a newer guide lengthens and shortens recordings under way, one runner per database
# whatever its path, a database held busy for 70 s while a recorder dies loses no
# restart, a killed launch counts what its file holds (an AVI's first file too), a file
# moved over a recording's between two launches is never appended to, a wall
# clock set back without a clock-set event stretches nothing, a recording removed while
# launched leaves no recorder, a stop (command and page) keeps the recording, a page's
# new stop reaches the recorder, and a running recording removed is ended by the runner.
# Prints "N passed, N failed" and fails when any case fails.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../lib/check.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../lib/broadcast.sh"
schedule=$1
recorder=$2
source_dir=${VELMORA_SOURCE:?}
work=$(mktemp -d /tmp/velmora-runner-XXXXXX)
export TZ=UTC
export XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config XDG_VIDEOS_DIR=$work/videos
export VELMORA_RECORDER=$recorder

cleanup() {
  stop_servers
  [ -f "$work/runners" ] && while read -r pid; do kill "$pid" 2>/dev/null; done <"$work/runners"
  pkill -f -- "--file=$work/" 2>/dev/null
  [ -n "${KEEP_WORK:-}" ] || rm -rf "$work"
}
trap cleanup EXIT
contains() { grep -qF -- "$2" "$1"; }
query() { sqlite3 -cmd ".timeout 20000" "$1" "$2"; }
wait_for() {  # wait_for DB QUERY EXPECTED TENTHS
  local i
  for ((i = 0; i < $4; i++)); do [ "$(query "$1" "$2")" = "$3" ] && return 0; sleep 0.1; done
  return 1
}
# Waits until recording $2 of database $1 has written some of the broadcast into its file.
wait_recording() {
  local i file
  for ((i = 0; i < 300; i++)); do
    file=$(query "$1" "SELECT file FROM recordings WHERE id = $2")
    [ -n "$file" ] && [ "$(stat -c %s "$file" 2>/dev/null || echo 0)" -ge 16384 ] && return 0
    sleep 0.1
  done
  return 1
}
# The recorders still writing under a folder.
recorders_in() { pgrep -f -- "--file=$1" | wc -l; }
new_db() {  # new_db NAME: a database with the loopback channels
  "$schedule" --db "$work/$1.db" channels import "$work/channels.m3u" >/dev/null 2>&1
  echo "$work/$1.db"
}
# add_now DB CHANNEL DURATION TITLE: a recording from now, into a folder named after it.
add_now() {
  "$schedule" --db "$1" add --channel "$2" --start now --duration "$3" --title "$4" --profile "Copie TS" \
    --dir "$work/$4" >/dev/null 2>&1
}
# The pid of the recorder of recording 1 of database $1, once the runner has written it.
recorder_pid() {
  wait_for "$1" "SELECT pid IS NOT NULL FROM recordings WHERE id = 1" 1 150
  query "$1" "SELECT pid FROM recordings WHERE id = 1"
}
# run_killing_at DB SECONDS LOG [THEN]: runs the recordings of DB once, killing the first
# recorder SECONDS after its launch (then running THEN DB), until the runner is done.
run_killing_at() {
  local runner pid
  "$schedule" --db "$1" run --once >"$3" 2>&1 &
  runner=$!
  pid=$(recorder_pid "$1")
  while [ $(($(date +%s) - $(query "$1" "SELECT launched_at FROM recordings"))) -lt "$2" ]; do sleep 0.2; done
  kill -KILL "$pid"
  [ -z "${4:-}" ] || "$4" "$1"
  wait $runner
}
xmltv_time() { date -u -d "@$1" +%Y%m%d%H%M%S; }
# A time $1 seconds after the case's start, as add reads it: a loaded machine may take
# seconds for each command before the runner starts.
at() { date -d "@$(($1 + $2))" '+%Y-%m-%d %H:%M:%S'; }
free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

make_broadcast
serve
mkdir -p "$work/config/velmora"
cp "$source_dir/samples/Programmations/profils.xml" "$work/config/velmora/"
cat >"$work/channels.m3u" <<M3U
#EXTM3U
#EXTINF:-1 tvg-id="loop-a.test",Loop A
http://127.0.0.1:$port/live.ts
#EXTINF:-1 tvg-id="loop-b.test",Loop B
http://127.0.0.1:$port/live.ts
#EXTINF:-1 tvg-id="loop-c.test",Loop C
http://127.0.0.1:$port/live.ts
M3U

# 1. Three due in the same second, two tuners, the last added most important: it is
#    recorded and the lowest gives way.
priority() {
  local db add now
  now=$(date +%s)
  db=$(new_db priority)
  add=("$schedule" --db "$db" add --profile "Copie TS" --dir "$work/priority")
  "${add[@]}" --channel "Loop A" --start "$(at $now 25)" --duration 20s --title first >/dev/null 2>&1
  "${add[@]}" --channel "Loop B" --start "$(at $now 25)" --duration 20s --title second >/dev/null 2>&1
  "${add[@]}" --channel "Loop C" --start "$(at $now 25)" --duration 20s --title important --priority 5 >/dev/null 2>&1
  "$schedule" --db "$db" list >"$work/priority.list" 2>&1
  "$schedule" --db "$db" run --until "$(at $now 60)" >"$work/priority.run" 2>&1
  query "$db" "SELECT group_concat(title || '=' || state, ' ') FROM (SELECT * FROM recordings ORDER BY id)" >"$work/priority.states"
}

# 2. One tuner recording a low priority when a higher one becomes due: the low one
#    records until then, stops, and is kept as partial, saying why.
preempt() {
  local db add now
  now=$(date +%s)
  db=$(new_db preempt)
  "$schedule" --db "$db" config max-parallel 1 >/dev/null
  add=("$schedule" --db "$db" add --profile "Copie TS" --dir "$work/preempt")
  "${add[@]}" --channel "Loop A" --start now --duration 50s --title low >/dev/null 2>&1
  "${add[@]}" --channel "Loop B" --start "$(at $now 30)" --duration 8s --title high --priority 5 >/dev/null 2>&1
  "$schedule" --db "$db" run --once >"$work/preempt.run" 2>&1
  "$schedule" --db "$db" list >"$work/preempt.list" 2>&1
}

# 3. A newer guide imported while programmes are recorded: the one that now ends later
#    is extended, the one that ends earlier is shortened; each recorder is told.
overrun() {
  local db now runner
  db=$(new_db overrun)
  now=$(date +%s)
  echo "$now" >"$work/overrun.now"
  guide() {  # guide STOP_A STOP_B
    cat <<XML
<?xml version="1.0" encoding="UTF-8"?>
<tv><channel id="loop-a.test"><display-name>Loop A</display-name></channel>
<channel id="loop-b.test"><display-name>Loop B</display-name></channel>
<programme start="$(xmltv_time $((now + 20))) +0000" stop="$(xmltv_time "$1") +0000" channel="loop-a.test"><title>Longer</title></programme>
<programme start="$(xmltv_time $((now + 20))) +0000" stop="$(xmltv_time "$2") +0000" channel="loop-b.test"><title>Shorter</title></programme>
</tv>
XML
  }
  guide $((now + 35)) $((now + 80)) >"$work/overrun-1.xml"
  guide $((now + 55)) $((now + 35)) >"$work/overrun-2.xml"
  "$schedule" --db "$db" guide import "$work/overrun-1.xml" >/dev/null 2>&1
  "$schedule" --db "$db" add --guide Longer --profile "Copie TS" --dir "$work/overrun" >/dev/null 2>&1
  "$schedule" --db "$db" add --guide Shorter --profile "Copie TS" --dir "$work/overrun" >/dev/null 2>&1
  "$schedule" --db "$db" run --until "$(at $now 90)" >"$work/overrun.run" 2>&1 &
  runner=$!
  wait_for "$db" "SELECT count(*) FROM recordings WHERE state = 'running'" 2 450
  "$schedule" --db "$db" guide import "$work/overrun-2.xml" >"$work/overrun.import" 2>&1
  wait $runner
  query "$db" "SELECT title || '=' || state || ',' || (ended_at - start) FROM recordings ORDER BY id" >"$work/overrun.ends"
}

# 4. One runner per database, whatever path reaches it: a second run (by a symlink, by a
#    hard link) or a second serve ends at once with non-zero and a message.
second_runner() {
  local db runner
  db=$(new_db locked)
  ln -s "$db" "$work/symlink.db"
  ln "$db" "$work/hardlink.db"
  "$schedule" --db "$db" run >"$work/locked.run" 2>&1 &
  runner=$!
  echo $runner >>"$work/runners"
  sleep 1
  for other in symlink hardlink; do
    timeout 10 "$schedule" --db "$work/$other.db" run >"$work/locked.$other" 2>&1
    echo $? >"$work/locked.$other.status"
  done
  timeout 10 "$schedule" --db "$db" serve --listen "127.0.0.1:$(free_port)" >"$work/locked.serve" 2>&1
  echo $? >"$work/locked.serve.status"
  kill -TERM $runner
  wait $runner
}

# 5. A recorder killed while another process holds the database for 70 s: its restart
#    waits for the database, and the recording ends with its true state.
busy() {
  local db runner pid holder
  db=$(new_db busy)
  add_now "$db" "Loop A" 95s busy
  "$schedule" --db "$db" run --once >"$work/busy.run" 2>&1 &
  runner=$!
  pid=$(recorder_pid "$db")
  wait_recording "$db" 1
  python3 - "$db" "$work/busy.held" <<'PY' &
import sqlite3, sys, time
database = sqlite3.connect(sys.argv[1], timeout=60, isolation_level=None)
database.execute("BEGIN IMMEDIATE")
open(sys.argv[2], "w").close()
time.sleep(70)
database.execute("COMMIT")
PY
  holder=$!
  while [ ! -f "$work/busy.held" ] && kill -0 $holder 2>/dev/null; do sleep 0.1; done
  kill -KILL "$pid"
  # The runner keeps its trouble beside the database, where list and the page read it.
  while kill -0 $holder 2>/dev/null; do
    [ -f "$db.trouble" ] && cp "$db.trouble" "$work/busy.trouble" && break
    sleep 0.5
  done
  wait $holder
  wait_for "$db" "SELECT state NOT IN ('scheduled', 'running') FROM recordings" 1 600
  kill -TERM $runner 2>/dev/null
  wait $runner
  [ -f "$db.trouble" ] && cp "$db.trouble" "$work/busy.trouble-left"
  query "$db" "SELECT state || ',' || launches || ',' || (recorded_ms > 15000) FROM recordings" >"$work/busy.end"
}

# 6. A 30 s window whose recorder is killed at 27 s, too late to start again: what its
#    file holds is counted (27 s of 30 is whole; a recorder slow to start on a loaded
#    machine may have written a second or two less, which is partial, never failed).
killed() {
  local db
  db=$(new_db killed)
  add_now "$db" "Loop B" 30s killed
  run_killing_at "$db" 27 "$work/killed.run"
  query "$db" "SELECT state || ',' || (recorded_ms >= 24000) FROM recordings" >"$work/killed.end"
  "$schedule" --db "$db" list >"$work/killed.list" 2>&1
}

# 7. An AVI recorder killed at 15 s of 30 is started again into a file of its own: the
#    seconds the first file holds are counted, not told as missing.
avi() {
  local db
  db=$(new_db avi)
  "$schedule" --db "$db" add --channel "Loop A" --start now --duration 30s --title avi --profile "Audio MP3" \
    --dir "$work/avi" >/dev/null 2>&1
  run_killing_at "$db" 15 "$work/avi.run"
  query "$db" "SELECT launches || ',' || (recorded_ms >= 22000) FROM recordings" >"$work/avi.end"
  "$schedule" --db "$db" list >"$work/avi.list" 2>&1
}

# 7b. A TS recorder killed at 5 s of 30, whose file another of the owner's files is moved
#     over before its restart: nothing is appended to that file, and the recording ends
#     with what it had, saying why.
move_over_recording() {
  local file
  file=$(query "$1" "SELECT file FROM recordings WHERE id = 1")
  echo "$file" >"$work/replaced.file"
  printf "the owner's other file" >"$work/replaced.other"
  mv "$work/replaced.other" "$file"
}
replaced() {
  local db
  db=$(new_db replaced)
  add_now "$db" "Loop A" 30s replaced
  run_killing_at "$db" 5 "$work/replaced.run" move_over_recording
  query "$db" "SELECT launches || ',' || state || ',' || ifnull(json_extract(nullif(reason, ''), '$.code'), '') FROM recordings" >"$work/replaced.end"
}

# 8. The wall clock set back an hour while a recorder runs, with no clock-set event (as
#    libfaketime makes it, the monotonic clock left real), then the recorder dies: it is
#    started again only for what remains of its window, never for an hour more.
clock_back() {
  local db runner pid
  db=$(new_db clock)
  add_now "$db" "Loop C" 25s clock
  echo "+0" >"$work/faketime"
  FAKETIME_TIMESTAMP_FILE=$work/faketime FAKETIME_NO_CACHE=1 FAKETIME_DONT_FAKE_MONOTONIC=1 \
    LD_PRELOAD=/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1 ASAN_OPTIONS=verify_asan_link_order=0 \
    "$schedule" --db "$db" run --once >"$work/clock.run" 2>&1 &
  runner=$!
  echo $runner >>"$work/runners"
  pid=$(recorder_pid "$db")
  wait_recording "$db" 1
  echo "-3600" >"$work/faketime"
  sleep 1
  kill -KILL "$pid"
  # The second launch's order, read while it runs.
  if wait_for "$db" "SELECT launches = 2 AND pid IS NOT NULL FROM recordings" 1 200; then
    tr '\0' '\n' <"/proc/$(query "$db" "SELECT pid FROM recordings")/cmdline" | grep -- '^--duration=' >"$work/clock.duration"
  fi
  if wait_for "$db" "SELECT state NOT IN ('scheduled', 'running') FROM recordings" 1 500; then
    echo ended >"$work/clock.ended"
  fi
  kill -TERM $runner 2>/dev/null
  wait $runner
}

# 9. A recording taken off the database just as its recorder starts (before its pid is
#    written, where remove cannot find it): the runner ends that recorder.
removed() {
  local db runner i
  db=$(new_db removed)
  add_now "$db" "Loop A" 1m removed
  "$schedule" --db "$db" run >"$work/removed.run" 2>&1 &
  runner=$!
  echo $runner >>"$work/runners"
  wait_for "$db" "SELECT state FROM recordings" running 150
  query "$db" "DELETE FROM recordings"
  for ((i = 0; i < 100; i++)); do [ "$(recorders_in "$work/removed/")" = 0 ] && break; sleep 0.1; done
  recorders_in "$work/removed/" >"$work/removed.left"
  kill -TERM $runner
  wait $runner
}

# open_page DB NAME: the owner's session on the page serve gives for DB (its output in
# NAME.run), opened with the token of the address serve gives its owner; sets page and token.
open_page() {
  local i
  for ((i = 0; i < 50; i++)); do grep -q 'the page is at' "$work/$2.run" && break; sleep 0.1; done
  page=$(grep -o 'http://[0-9.:]*' "$work/$2.run" | head -1)
  token=$("$schedule" --db "$1" serve --url | sed 's/.*?token=//')
  curl -s -c "$work/$2.cookies" -o /dev/null -H "Origin: $page" -H 'Content-Type: application/json' \
    --data-binary "{\"token\": \"$token\"}" "$page/api/login"
  token=$(curl -s -b "$work/$2.cookies" "$page/api/session" |
    python3 -c 'import json, sys; print(json.load(sys.stdin)["token"])')
}

# 10. A stop keeps the recording: by the command, and by the page's "Stop now"; a
#    recording to come cannot be stopped; remove says its file stays.
stopped() {
  local db runner page token
  db=$(new_db stopped)
  add_now "$db" "Loop A" 2m command
  add_now "$db" "Loop B" 2m page
  "$schedule" --db "$db" add --channel "Loop C" --start +1h --duration 1m --title later --dir "$work/stopped" >/dev/null 2>&1
  "$schedule" --db "$db" serve --listen "127.0.0.1:$(free_port)" >"$work/stopped.run" 2>&1 &
  runner=$!
  echo $runner >>"$work/runners"
  wait_recording "$db" 1
  wait_recording "$db" 2
  "$schedule" --db "$db" stop 1 >"$work/stopped.stop" 2>&1
  "$schedule" --db "$db" stop 3 >"$work/stopped.later" 2>&1
  echo $? >"$work/stopped.later.status"
  open_page "$db" stopped
  curl -s -b "$work/stopped.cookies" -o "$work/stopped.page" -w '%{http_code}' --data-binary '' \
    -H "X-Velmora-Token: $token" -H "Origin: $page" "$page/api/recordings/2/stop" >"$work/stopped.page.status"
  wait_for "$db" "SELECT count(*) FROM recordings WHERE state IN ('done', 'partial')" 2 150
  query "$db" "SELECT id || ',' || state || ',' || ifnull(json_extract(nullif(reason, ''), '$.code'), '') FROM recordings ORDER BY id" \
    >"$work/stopped.states"
  "$schedule" --db "$db" remove 1 >"$work/stopped.remove" 2>&1
  kill -TERM $runner
  wait $runner
}

# 11. A page's new stop for a running recording reaches its recorder through the runner,
#    which keeps it as the stop ordered; a running recording removed by the command is
#    ended by the runner, then goes, leaving no recorder.
changed() {
  local db runner page token stop
  db=$(new_db changed)
  add_now "$db" "Loop A" 5m page
  add_now "$db" "Loop B" 5m command
  "$schedule" --db "$db" serve --listen "127.0.0.1:$(free_port)" >"$work/changed.run" 2>&1 &
  runner=$!
  echo $runner >>"$work/runners"
  wait_recording "$db" 1
  wait_recording "$db" 2
  open_page "$db" changed
  stop=$(($(date +%s) + 15))
  echo "$stop" >"$work/changed.stop"
  curl -s -b "$work/changed.cookies" -o /dev/null -w '%{http_code}' -X PATCH -H 'Content-Type: application/json' \
    --data-binary "{\"stop\": $stop}" -H "X-Velmora-Token: $token" -H "Origin: $page" \
    "$page/api/recordings/1" >"$work/changed.status"
  "$schedule" --db "$db" remove 2 >"$work/changed.remove" 2>&1
  wait_for "$db" "SELECT count(*) FROM recordings WHERE id = 2" 0 150
  recorders_in "$work/command/" >"$work/changed.left"
  wait_for "$db" "SELECT state NOT IN ('scheduled', 'running') FROM recordings WHERE id = 1" 1 600
  query "$db" "SELECT state || ',' || ordered_stop || ',' || (ended_at <= $stop + 10) FROM recordings WHERE id = 1" \
    >"$work/changed.end"
  kill -TERM $runner
  wait $runner
}

# Two lanes of cases side by side: each case times a recorder, and more at once on a
# machine of two cores would slow the recorders' start past what the cases allow.
lane() { local case; for case in "$@"; do $case; done; }
lane busy killed avi removed priority changed &
first_lane=$!
lane overrun preempt clock_back stopped second_runner replaced &
second_lane=$!
wait $first_lane $second_lane

check "of three due at once, the most important starts and the last added of equals gives way" \
  grep -qxE 'first=(done|partial) second=conflict important=(done|partial)' "$work/priority.states"
check "list said so first" grep -qE '^2 +conflict ' "$work/priority.list"
check "a higher priority due stops the lower one running on the only tuner" \
  contains "$work/preempt.run" "stopping #1: it gave way to #2 Loop B - high (priority 5)"
check "the lower one is kept as partial, saying it gave way" \
  grep -qE '^1 +partial ' "$work/preempt.list"
check "its reason says to which" contains "$work/preempt.list" "reason: gave way to #2 Loop B - high (priority 5)"
check "the higher one is recorded whole" grep -qE '^2 +done ' "$work/preempt.list"

check "the newer guide moved both running recordings" contains "$work/overrun.import" "2 recording(s) moved with the guide"
check "the recording whose programme now ends later is extended, and whole" \
  grep -qE '^Longer=done,(3[3-9]|4[0-9])$' "$work/overrun.ends"
check "the recording whose programme now ends earlier is shortened" \
  grep -qE '^Shorter=(done|partial),(1[3-9]|2[0-5])$' "$work/overrun.ends"
check "the runner told both recorders" [ "$(grep -c 'moved the end of' "$work/overrun.run")" = 2 ]

for other in symlink hardlink; do
  check "a second run by a $other ends with non-zero" [ "$(cat "$work/locked.$other.status")" = 1 ]
  check "a second run by a $other says why" contains "$work/locked.$other" "already runs the recordings of"
done
check "a second serve ends with non-zero, not by the time-out" [ "$(cat "$work/locked.serve.status")" = 1 ]
check "a second serve says why and serves no page" \
  eval 'contains "$work/locked.serve" "already runs the recordings of" && ! contains "$work/locked.serve" "the page is at"'

check "the database was held while the recorder died" [ -f "$work/busy.held" ]
check "the runner was refused the database and tried again" contains "$work/busy.run" "database error, tried again"
check "while held, the runner kept its trouble for list and the page" contains "$work/busy.trouble" "locked"
check "once past it, the trouble is cleared" [ ! -f "$work/busy.trouble-left" ]
check "the restart waited for the database and the recording ended true" \
  grep -qE '^partial,2,1$' "$work/busy.end"

check "a launch killed at 27 s of 30 counts what its file holds" grep -qxE '(done|partial),1' "$work/killed.end"
check "list says how much was recorded" grep -qE '^    .*2[0-9]s recorded of 30s' "$work/killed.list"

check "the AVI was started again, and both files' seconds are counted" [ "$(cat "$work/avi.end")" = "2,1" ]
check "list shows the second file" contains "$work/avi.list" " (2).avi"
check "a file moved over a recording's between two launches is not appended to" \
  [ "$(cat "$(cat "$work/replaced.file")")" = "the owner's other file" ]
check "the recording ends with what it had, saying its file was replaced" \
  grep -qE '^1,(partial|failed),reason.file-replaced$' "$work/replaced.end"
check "a clock set back stretches no recording: it ends with its window" [ -f "$work/clock.ended" ]
check "the restart was ordered for what remained only" grep -qE '^--duration=([0-9]|1[0-9]|2[0-5])s$' "$work/clock.duration"

check "a recording removed while its recorder starts leaves no recorder" [ "$(cat "$work/removed.left")" = 0 ]
check "the runner says it stopped it" contains "$work/removed.run" "was removed; its recorder is stopped"

check "stop by the command and the page keeps both, stopped by you" \
  [ "$(head -2 "$work/stopped.states" | sed 's/,\(done\|partial\),/,kept,/' | tr '\n' ' ')" = "1,kept,reason.stopped-by-you 2,kept,reason.stopped-by-you " ]
check "the page's stop is accepted" [ "$(cat "$work/stopped.page.status")" = 200 ]
check "a recording to come cannot be stopped" \
  eval '[ "$(cat "$work/stopped.later.status")" = 1 ] && contains "$work/stopped.later" "only a running recording stops"'
check "the recording to come is left as it was" grep -qx '3,scheduled,' "$work/stopped.states"
check "remove says the file stays" contains "$work/stopped.remove" "its file stays: $work/command/"

check "the page's new stop is accepted" [ "$(cat "$work/changed.status")" = 200 ]
check "the runner told the recorder" contains "$work/changed.run" "moved the end of #1 Loop A - page"
check "the recording ends at its new stop, kept as the stop ordered" \
  grep -qxE "(done|partial),$(cat "$work/changed.stop"),1" "$work/changed.end"
check "remove of a running recording says its recorder is asked to stop" contains "$work/changed.remove" "was asked to stop"
check "the runner ends the removed recording's recorder" contains "$work/changed.run" "removing #2 Loop B - command, as asked"
check "then the entry goes, and no recorder is left" [ "$(cat "$work/changed.left")" = 0 ]

check "no sanitizer finding" sanitizer_free "$work"/*.run "$work"/*.out "$work"/*-logs/*.errors

report
