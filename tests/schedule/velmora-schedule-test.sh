#!/usr/bin/env bash
# End-to-end tests of velmora-schedule with the real velmora-recorder and a loopback
# broadcast, in real time: three overlapping recordings (one by hand, two from a guide
# with +0100 and -0500 offsets), a runner killed and started again mid-recording, a
# recorder that fails, a recording removed while it runs, a change of time during a
# recording, a limit of one tuner, a recorder killed and started again, an idle runner
# among many recordings, a database replaced and moved under the runner, a stop moved
# while recording, a source that freezes (started with too little free space), commands run
# at once on one database, and a damaged database.
# Prints "N passed, N failed" and fails when any case fails.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../lib/check.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../lib/broadcast.sh"
schedule=$1
recorder=$2
source_dir=${VELMORA_SOURCE:?}
work=$(mktemp -d /tmp/velmora-schedule-XXXXXX)
# Local time that is neither UTC nor either offset of the guide.
export TZ='CET-1CEST,M3.5.0,M10.5.0/3'
export XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config XDG_VIDEOS_DIR=$work/videos
export VELMORA_RECORDER=$recorder

cleanup() {
  stop_servers
  for db in "$work"/*.db; do
    [ -f "$db" ] || continue
    for pid in $(sqlite3 "$db" "SELECT pid FROM recordings WHERE pid IS NOT NULL" 2>/dev/null); do kill "$pid" 2>/dev/null; done
  done
  # KEEP_WORK=1 keeps the files to look at after a failure.
  [ -n "${KEEP_WORK:-}" ] || rm -rf "$work"
}
trap cleanup EXIT
contains() { grep -qF -- "$2" "$1"; }
query() { sqlite3 "$1" "$2"; }
valid_ts() { [ -s "$1" ] && ffprobe -v error -show_entries format=format_name -of csv=p=0 "$1" 2>/dev/null | grep -q mpegts; }
# Waits up to $3 tenths of a second for the SQL answer $2 on database $1... $4 (an SQL query).
wait_for() {  # wait_for DB QUERY EXPECTED TENTHS
  local i
  for ((i = 0; i < $4; i++)); do [ "$(query "$1" "$2")" = "$3" ] && return 0; sleep 0.1; done
  return 1
}

make_broadcast
serve
mkdir -p "$work/config/velmora"
cp "$source_dir/samples/Programmations/profils.xml" "$work/config/velmora/"
cat >"$work/channels.m3u" <<M3U
#EXTM3U
#EXTINF:-1 tvg-id="loop-a.test" group-title="Test",Loop A
http://127.0.0.1:$port/live.ts
#EXTINF:-1 tvg-id="loop-b.test" tvg-name="Loop B",Loop B
http://127.0.0.1:$port/live.ts
#EXTINF:-1 group-title="Test",Boucle Ç
#EXTVLCOPT:network-caching=300
http://127.0.0.1:$port/live.ts
#EXTINF:-1,Dead
http://127.0.0.1:9/live.ts
M3U

xmltv_time() {  # xmltv_time UNIX OFFSET_SECONDS SUFFIX
  echo "$(date -u -d "@$(($1 + $2))" +%Y%m%d%H%M%S) $3"
}
# A time as list shows it: with its date when it is not today.
list_time() { if [ "$(date -d "@$1" +%F)" = "$(date +%F)" ]; then date -d "@$1" +%H:%M; else date -d "@$1" '+%Y-%m-%d %H:%M'; fi; }

# 1. Three overlapping recordings, two tuners: the third gives way in add's answer and
#    in list, and one runner records all three at once.
overlap() {
  local db=$work/overlap.db now
  now=$(date +%s)
  cat >"$work/guide.xml" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<tv>
  <channel id="loop-b.test"><display-name>B</display-name></channel>
  <channel id="c3"><display-name>Boucle Ç</display-name></channel>
  <programme start="$(xmltv_time $((now - 3600)) 3600 +0100)" stop="$(xmltv_time $((now - 1800)) 3600 +0100)" channel="loop-b.test"><title>Journal du soir</title></programme>
  <programme start="$(xmltv_time $((now + 61)) 3600 +0100)" stop="$(xmltv_time $((now + 71)) 3600 +0100)" channel="loop-b.test"><title>Journal du soir</title><sub-title>Édition</sub-title></programme>
  <programme start="$(xmltv_time $((now + 62)) -18000 -0500)" stop="$(xmltv_time $((now + 72)) -18000 -0500)" channel="c3"><title>Météo</title></programme>
</tv>
XML
  echo "$now" >"$work/overlap.now"
  "$schedule" --db "$db" channels import "$work/channels.m3u" >"$work/overlap.out" 2>&1
  "$schedule" --db "$db" guide import "$work/guide.xml" >>"$work/overlap.out" 2>&1
  "$schedule" --db "$db" add --channel "Loop A" --start +60s --duration 10s --title "À la main: 1/2" \
    --profile "Copie TS" >>"$work/overlap.out" 2>"$work/overlap.add1.err"
  "$schedule" --db "$db" add --guide "journal du soir" --profile "Copie TS" >>"$work/overlap.out" 2>"$work/overlap.add2.err"
  "$schedule" --db "$db" add --guide "Météo" --channel "Boucle Ç" --profile "Copie TS" --dir "$work/meteo" \
    >>"$work/overlap.out" 2>"$work/overlap.add3.err"
  "$schedule" --db "$db" add --channel "Dead" --start +56s --duration 3s --title dead >/dev/null 2>&1
  "$schedule" --db "$db" list >"$work/overlap.before" 2>&1
  "$schedule" --db "$db" config max-parallel 4 >/dev/null
  "$schedule" --db "$db" run --until "$(date -d "@$((now + 95))" '+%Y-%m-%d %H:%M:%S')" >"$work/overlap.run" 2>&1
  echo $? >"$work/overlap.status"
  "$schedule" --db "$db" list >"$work/overlap.after" 2>&1
}

# 2. A runner killed while it records, started again: the recorder it left is watched,
#    not started twice; a recording whose start passed meanwhile starts at once; one
#    whose recorder died with the runner starts again for what remains; a recorder that
#    fails is recorded as failed.
restart() {
  local db=$work/restart.db runner kept interrupted
  "$schedule" --db "$db" channels import "$work/channels.m3u" >/dev/null 2>&1
  local add=("$schedule" --db "$db" add --profile "Copie TS" --dir "$work/restart")
  "$schedule" --db "$db" config max-parallel 3 >/dev/null
  "${add[@]}" --channel "Loop A" --start +8s --duration 16s --title kept >/dev/null 2>&1
  "${add[@]}" --channel "Loop B" --start +8s --duration 30s --title interrupted >/dev/null 2>&1
  "${add[@]}" --channel "Loop A" --start +15s --duration 20s --title late >/dev/null 2>&1
  "$schedule" --db "$db" run >"$work/restart.run1" 2>&1 &
  runner=$!
  wait_for "$db" "SELECT count(*) FROM recordings WHERE state = 'running' AND title IN ('kept', 'interrupted')" 2 200
  kept=$(query "$db" "SELECT pid FROM recordings WHERE title = 'kept'")
  interrupted=$(query "$db" "SELECT pid FROM recordings WHERE title = 'interrupted'")
  echo "$kept" >"$work/restart.kept-pid"
  kill -KILL "$runner"
  wait "$runner" 2>/dev/null
  # Once it records, what a service manager stopping everything would do to one of the recorders.
  while ! grep -q ' Ko$' "$work/restart-logs/recording-2.log" 2>/dev/null; do sleep 0.2; done
  kill -TERM "$interrupted"
  while kill -0 "$interrupted" 2>/dev/null; do sleep 0.1; done
  # No runner while the late recording's start passes.
  while [ "$(date +%s)" -le "$(query "$db" "SELECT start FROM recordings WHERE title = 'late'")" ]; do sleep 0.2; done
  kill -0 "$kept" 2>/dev/null && echo alive >"$work/restart.kept-alive"
  "$schedule" --db "$db" run --once >"$work/restart.run2" 2>&1
  echo $? >"$work/restart.status"
  "$schedule" --db "$db" list >"$work/restart.after" 2>&1
}

# 3. remove stops a recording under way; SIGTERM ends the runner, not its recorders.
removal() {
  local db=$work/removal.db runner recorder waited=0
  "$schedule" --db "$db" channels import "$work/channels.m3u" >/dev/null 2>&1
  "$schedule" --db "$db" add --channel "Loop A" --start now --duration 1m --title removed --dir "$work/removal" >/dev/null 2>&1
  "$schedule" --db "$db" add --channel "Loop B" --start now --duration 1m --title left --dir "$work/removal" >/dev/null 2>&1
  "$schedule" --db "$db" run >"$work/removal.run" 2>&1 &
  runner=$!
  wait_for "$db" "SELECT count(*) FROM recordings WHERE state = 'running'" 2 80
  recorder=$(query "$db" "SELECT pid FROM recordings WHERE title = 'removed'")
  "$schedule" --db "$db" remove 1 >"$work/removal.out" 2>&1
  while kill -0 "$recorder" 2>/dev/null && [ $waited -lt 100 ]; do sleep 0.1; waited=$((waited + 1)); done
  kill -0 "$recorder" 2>/dev/null || echo stopped >"$work/removal.stopped"
  sleep 1
  kill -TERM "$runner"
  wait "$runner"
  echo $? >"$work/removal.status"
  recorder=$(query "$db" "SELECT pid FROM recordings WHERE title = 'left'")
  kill -0 "$recorder" 2>/dev/null && echo alive >"$work/removal.left-alive"
  kill -TERM "$recorder"
}

# 4. A daylight-saving change (clocks back one hour) in the middle of a recording:
#    the recorder is given a duration, and the whole window is recorded.
daylight() {
  local db=$work/daylight.db start change runner
  "$schedule" --db "$db" channels import "$work/channels.m3u" >/dev/null 2>&1
  "$schedule" --db "$db" add --channel "Loop A" --start +15s --duration 30s --title "Heure d'hiver" --profile "Copie TS" \
    --dir "$work/daylight" >/dev/null 2>&1
  start=$(query "$db" "SELECT start FROM recordings")
  change=$((start + 15))
  # Summer time since the year's first day, ending mid-recording: its day and time both as
  # summer time (UTC+2) reads them, the day counted from 0 with any 29 February.
  local summer="@$((change + 7200))"
  export TZ="AAA-1BBB,0/0,$(($(date -u -d "$summer" +%-j) - 1))/$(date -u -d "$summer" +%H:%M:%S)"
  "$schedule" --db "$db" run >"$work/daylight.run" 2>&1 &
  runner=$!
  wait_for "$db" "SELECT state FROM recordings" running 400
  date +%Z >"$work/daylight.zone-before"
  wait_for "$db" "SELECT state NOT IN ('scheduled', 'running') FROM recordings" 1 900
  date +%Z >"$work/daylight.zone-after"
  kill -TERM "$runner"
  wait "$runner"
  "$schedule" --db "$db" list >"$work/daylight.after" 2>&1
}

# 5. One tuner: of two recordings at once, the second gives way and is marked so; a
#    recorder killed while the runner lives starts again, and for a container that
#    cannot be appended to, into a file of its own beside the first.
tuner() {
  local db=$work/tuner.db runner recorder
  "$schedule" --db "$db" channels import "$work/channels.m3u" >/dev/null 2>&1
  "$schedule" --db "$db" config max-parallel 1 >/dev/null
  "$schedule" --db "$db" add --channel "Loop A" --start now --duration 25s --title "Radio" --profile "Audio MP3" \
    --dir "$work/tuner" >/dev/null 2>&1
  "$schedule" --db "$db" add --channel "Loop B" --start now --duration 10s --title "Gives way" --dir "$work/tuner" >/dev/null 2>&1
  "$schedule" --db "$db" run --once >"$work/tuner.run" 2>&1 &
  runner=$!
  wait_for "$db" "SELECT count(*) FROM recordings WHERE state = 'running'" 1 80
  sleep 3
  recorder=$(query "$db" "SELECT pid FROM recordings WHERE title = 'Radio'")
  kill -KILL "$recorder"
  wait "$runner"
  echo $? >"$work/tuner.status"
  "$schedule" --db "$db" list >"$work/tuner.after" 2>&1
}

# 6. An idle runner does not wake, however many recordings wait; a change by another
#    command wakes it at once; a database replaced under it is opened again, and one
#    moved away ends it with a message.
idle() {
  # A folder of its own: the runner wakes for changes in its database's folder.
  local db=$work/idle/schedule.db runner switches
  "$schedule" --db "$db" channels import "$work/channels.m3u" >/dev/null 2>&1
  "$schedule" --db "$db" add --channel "Loop A" --start +2h --duration 1m --title first >/dev/null 2>&1
  query "$db" "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000)
    INSERT INTO recordings(channel_id, title, start, stop, file, state)
    SELECT channel_id, 'done ' || i, start - 86400 * i, stop - 86400 * i, file || i, 'done' FROM n, recordings WHERE id = 1"
  "$schedule" --db "$db" run >"$work/idle.run" 2>&1 &
  runner=$!
  # Measured once it has settled.
  sleep 3
  switches=$(awk '/^voluntary_ctxt_switches/ {print $2}' "/proc/$runner/status")
  sleep 5
  echo $(($(awk '/^voluntary_ctxt_switches/ {print $2}' "/proc/$runner/status") - switches)) >"$work/idle.wakes"
  "$schedule" --db "$db" add --channel "Loop B" --start now --duration 4s --title woken --dir "$work/idle-videos" >/dev/null 2>&1
  wait_for "$db" "SELECT state FROM recordings WHERE title = 'woken'" running 30 && echo started >"$work/idle.woken"
  wait_for "$db" "SELECT state FROM recordings WHERE title = 'woken'" done 150
  # A copy put in its place, as one put back from a backup.
  query "$db" "PRAGMA wal_checkpoint(TRUNCATE)" >/dev/null
  sqlite3 "$db" ".backup '$work/idle/copy.db'"
  mv "$work/idle/copy.db" "$db"
  "$schedule" --db "$db" add --channel "Loop B" --start now --duration 3s --title "after the copy" --dir "$work/idle-videos" >/dev/null 2>&1
  wait_for "$db" "SELECT state FROM recordings WHERE title = 'after the copy'" done 150 && echo done >"$work/idle.copy-recorded"
  mv "$db" "$work/idle/moved.db"
  wait "$runner"
  echo $? >"$work/idle.status"
}

# 7. A stop moved while the recording runs (as a newer guide moves it) is sent to the
#    recorder: the recording ends at the new stop, not the old one.
moved() {
  local db=$work/moved.db runner
  "$schedule" --db "$db" channels import "$work/channels.m3u" >/dev/null 2>&1
  "$schedule" --db "$db" add --channel "Loop B" --start now --duration 2m --title moved --profile "Copie TS" \
    --dir "$work/moved" >/dev/null 2>&1
  "$schedule" --db "$db" run --once >"$work/moved.run" 2>&1 &
  runner=$!
  wait_for "$db" "SELECT state FROM recordings" running 150
  sleep 2
  query "$db" "UPDATE recordings SET stop = unixepoch() + 8"
  wait "$runner"
  query "$db" "SELECT (ended_at < start + 60) || ',' || launches || ',' || state FROM recordings" >"$work/moved.early"
}

# 8. A source that freezes during the recording: the recorder restarts its input, and
#    the recording is partial, not done.
stalled() {
  local db=$work/stalled.db
  serve --stall-after 4
  printf '#EXTM3U\n#EXTINF:-1,Frozen\nhttp://127.0.0.1:%s/live.ts\n' "$port" >"$work/stalled.m3u"
  "$schedule" --db "$db" channels import "$work/stalled.m3u" >/dev/null 2>&1
  "$schedule" --db "$db" add --channel Frozen --start now --duration 45s --title frozen --profile "Copie TS" \
    --dir "$work/stalled" >/dev/null 2>&1
  # More free space kept than any disk has: the recording starts all the same, with a warning.
  "$schedule" --db "$db" config min-free-space 100000T >/dev/null 2>&1
  "$schedule" --db "$db" run --once >"$work/stalled.run" 2>&1 &
  local runner=$! i
  # list while it runs, once the recorder has told its first restart.
  for ((i = 0; i < 600; i++)); do
    grep -qs "redémarrage de l'entrée$" "$(query "$db" "SELECT log FROM recordings")" && break
    sleep 0.1
  done
  "$schedule" --db "$db" list >"$work/stalled.during" 2>&1
  wait $runner
  echo $? >"$work/stalled.status"
  "$schedule" --db "$db" list >"$work/stalled.after" 2>&1
}

# Two rounds of cases at once, so that a loaded machine keeps their times.
overlap & first=$!
restart & second=$!
removal & third=$!
wait $first $second $third
daylight & first=$!
tuner & second=$!
idle & third=$!
moved & fourth=$!
stalled & fifth=$!
wait $first $second $third $fourth $fifth

db=$work/overlap.db
now=$(cat "$work/overlap.now")
check "channels and guide are imported and linked" \
  contains "$work/overlap.out" "guide: 3 programmes on 2 channels (2 linked to a channel of the list)"
check "two recordings at once need no warning" [ ! -s "$work/overlap.add2.err" ]
check "the third overlapping recording gives way, in add's answer" contains "$work/overlap.out" "conflict: #3 gives way: more than 2 recordings at once"
check "list marks the one that gives way" grep -qE '^3 +conflict +.*Boucle Ç' "$work/overlap.before"
check "list marks no recording added before it" [ "$(grep -cE '^[12] +scheduled ' "$work/overlap.before")" = 2 ]
check "the +0100 airing is the one to come, at its local time" \
  grep -qE "^2 +scheduled +$(list_time $((now + 61))) +$(list_time $((now + 71))) +Loop B +Journal du soir" "$work/overlap.before"
check "the -0500 airing is at its local time" \
  grep -qE "^3 +conflict +$(list_time $((now + 62))) +$(list_time $((now + 72))) +Boucle Ç +Météo" "$work/overlap.before"
check "file names come from the pattern, with the profile's container" \
  contains "$work/overlap.before" "$work/videos/Loop A - À la main_ 1_2 - $(date -d "@$(query "$work/overlap.db" \
    "SELECT start FROM recordings WHERE title = 'À la main: 1/2'")" '+%Y-%m-%d %H%M').ts"
check "--dir chooses the folder" contains "$work/overlap.before" "$work/meteo/Boucle Ç - Météo - "
check "run --until ends with 0" [ "$(cat "$work/overlap.status")" = 0 ]
check "the three recordings ran at once" [ "$(query "$db" "SELECT count(*) FROM recordings
  WHERE title <> 'dead' AND ended_at > (SELECT max(launched_at) FROM recordings WHERE title <> 'dead')")" = 3 ]
check "three recordings done, exit 0" [ "$(grep -c '^    exit 0, [0-9]* bytes, [0-9]* restarts' "$work/overlap.after")" = 3 ]
for file in "$work/videos/Loop A - "*.ts "$work/videos/Loop B - "*.ts "$work/meteo/"*.ts; do
  check "$(basename "$file") is a transport stream" valid_ts "$file"
  size=$(stat -c %s "$file")
  check "$(basename "$file"): list tells its size" [ "$(query "$db" "SELECT count(*) FROM recordings WHERE file = '$file' AND size = $size")" = 1 ]
done
recorder_wrote() { [ "$(grep -cv '^velmora-schedule: ' "$1")" -gt 0 ]; }
for id in 1 2 3 4; do
  check "recording $id's log has the recorder's output" recorder_wrote "$work/overlap-logs/recording-$id.log"
done
check "a recorder that records nothing is recorded as failed" \
  [ "$(query "$db" "SELECT state || ',' || exit_status FROM recordings WHERE title = 'dead'")" = "failed,1" ]
check "list shows the failure" contains "$work/overlap.after" "exit 1"

db=$work/restart.db
check "the recorder outlived the killed runner" [ -f "$work/restart.kept-alive" ]
check "the second runner watched it" contains "$work/restart.run2" "watching #1 Loop A - kept, still recording (pid $(cat "$work/restart.kept-pid"))"
check "it was started once only" [ "$(query "$db" "SELECT launches FROM recordings WHERE title = 'kept'")" = 1 ]
check "its end was recorded from its summary, without an exit status" \
  [ "$(query "$db" "SELECT state || ',' || coalesce(exit_status, 'unknown') || ',' || (size > 0) || ',' || (recorded_ms >= 14400) FROM recordings WHERE title = 'kept'")" = "done,unknown,1,1" ]
check "the recording whose recorder died started again for what remains, and is partial" \
  [ "$(query "$db" "SELECT launches || ',' || state || ',' || exit_status FROM recordings WHERE title = 'interrupted'")" = "2,partial,0" ]
check "list says what a partial recording missed" grep -qE 'exit 0, [0-9]+ bytes, 0 restarts, [0-9]+s recorded of 30s, [0-9]+s missing' "$work/restart.after"
check "the recording whose start passed meanwhile started at once" \
  [ "$(query "$db" "SELECT launches || ',' || state || ',' || exit_status FROM recordings WHERE title = 'late'")" = "1,done,0" ]
check "the restarted recording appended to its file" valid_ts "$(query "$db" "SELECT file FROM recordings WHERE title = 'interrupted'")"
check "the second run --once ends with 1, as one recording is partial" [ "$(cat "$work/restart.status")" = 1 ]

db=$work/daylight.db
check "the clocks went back during the recording" [ "$(cat "$work/daylight.zone-before")/$(cat "$work/daylight.zone-after")" = BBB/AAA ]
check "a recording across a change of time is recorded whole, by one launch" \
  [ "$(query "$db" "SELECT launches || ',' || state || ',' || (recorded_ms >= 27000) FROM recordings")" = "1,done,1" ]
check "the file across the change is a transport stream" valid_ts "$(query "$db" "SELECT file FROM recordings")"

db=$work/tuner.db
check "the recording beyond the tuners gives way" \
  [ "$(query "$db" "SELECT state FROM recordings WHERE title = 'Gives way'")" = conflict ]
check "the runner says so" contains "$work/tuner.run" "conflict #2 Loop B - Gives way"
check "a recorder killed while the runner lives starts again" \
  [ "$(query "$db" "SELECT launches FROM recordings WHERE title = 'Radio'")" = 2 ]
radio=$(query "$db" "SELECT file FROM recordings WHERE title = 'Radio'")
check "an AVI is not appended to: a second file beside it" \
  [ "$(query "$db" "SELECT files FROM recordings WHERE title = 'Radio'")" = "${radio%.avi} (2).avi" ]
check "both files are listed" contains "$work/tuner.after" "${radio%.avi} (2).avi"
check "run --once ends with 1 after a conflict" [ "$(cat "$work/tuner.status")" = 1 ]

check "the runner sends a moved stop to the recorder" contains "$work/moved.run" "moved the end of #1 Loop B - moved to"
check "the recorder ends at the moved stop, and the recording is whole" [ "$(cat "$work/moved.early")" = "1,1,done" ]

check "a recording whose input stalled is partial" \
  [ "$(query "$work/stalled.db" "SELECT state || ',' || (restarts > 0) FROM recordings")" = partial,1 ]
check "list says the input stalled" contains "$work/stalled.after" "the input stalled"
check "run --once ends with 1 after a partial recording" [ "$(cat "$work/stalled.status")" = 1 ]
check "list counts the input's restarts while it records" grep -qE '^    [0-9]+ restarts so far$' "$work/stalled.during"
check "the runner warns of a recording started with less free space than kept" \
  grep -qE '^warning: .*: only .* free in .* at the start, less than the [0-9]+ PiB kept' "$work/stalled.run"
check "list keeps the warning with the outcome" contains "$work/stalled.after" "    warning: only "

check "an idle runner does not wake among 5000 recordings" [ "$(cat "$work/idle.wakes")" -le 2 ]
check "a recording added meanwhile wakes it at once" [ -f "$work/idle.woken" ]
check "a database replaced is opened again" contains "$work/idle.run" "was replaced; it is opened again"
check "the replacement's recordings are recorded" [ -f "$work/idle.copy-recorded" ]
check "a database moved away ends the runner with a message" contains "$work/idle.run" "was moved or removed; the runner ends"
check "and status 1" [ "$(cat "$work/idle.status")" = 1 ]

check "remove says what it stopped" contains "$work/removal.out" "its recorder (pid"
check "remove stops the recorder under way" [ -f "$work/removal.stopped" ]
check "remove takes the recording off the list" [ "$(query "$work/removal.db" "SELECT group_concat(title) FROM recordings")" = left ]
check "SIGTERM ends the runner with 0" [ "$(cat "$work/removal.status")" = 0 ]
check "the runner's recorders go on after it" [ -f "$work/removal.left-alive" ]
check "the runner says they go on" contains "$work/removal.run" "1 recording(s) go on; the next run watches them"

# 9. Commands at once on one database: every change is kept, nothing is damaged.
db=$work/busy.db
"$schedule" --db "$db" channels import "$work/channels.m3u" >/dev/null
adds() {
  local i
  for i in $(seq 1 15); do
    "$schedule" --db "$db" add --channel "Loop A" --start "+${1}h${i}m" --duration 1m --title "$1-$i" >/dev/null || echo "add $1-$i failed"
  done
}
(adds 1) >"$work/busy.1" 2>&1 & a=$!
(adds 2) >"$work/busy.2" 2>&1 & b=$!
(for _ in $(seq 1 10); do "$schedule" --db "$db" channels import "$work/channels.m3u" >/dev/null || echo "import failed"; done) >"$work/busy.3" 2>&1 & c=$!
(for _ in $(seq 1 10); do "$schedule" --db "$db" list >/dev/null || echo "list failed"; done) >"$work/busy.4" 2>&1 & d=$!
wait $a $b $c $d
no_complaint() { ! cat "$@" | grep -q .; }
check "commands at once all succeed" no_complaint "$work"/busy.[1-4]
check "commands at once lose no change" [ "$(query "$db" "SELECT count(DISTINCT title) FROM recordings")" = 30 ]
check "commands at once leave the database whole" [ "$(query "$db" "PRAGMA integrity_check")" = ok ]

# 10. A damaged database: a clear message, status 1, the file untouched.
printf 'SQLite format 3\0%s' "$(head -c 4000 /dev/zero | tr '\0' 'x')" >"$work/damaged.db"
cp "$work/damaged.db" "$work/damaged.copy"
"$schedule" --db "$work/damaged.db" add --channel "Loop A" --start +1h --duration 1m >"$work/damaged.out" 2>&1
status=$?
check "a damaged database ends with status 1" [ $status = 1 ]
check "a damaged database is named as such" contains "$work/damaged.out" "damaged.db is damaged or is not a schedule database"
check "a damaged database is never written" cmp -s "$work/damaged.db" "$work/damaged.copy"

check "no sanitizer finding" sanitizer_free "$work"/*.out "$work"/*.err "$work"/*.run* "$work"/*.after
report
