#!/usr/bin/env bash
# End-to-end tests of what stays of recordings, with the real runner and recorder on a
# loopback broadcast: a rule keeping one episode deletes the older once the newer is
# recorded whole; days kept pass (faketime) and the recording goes; a small disk (a tmpfs
# of its own) under min-free-space loses its oldest recording not kept, never the kept nor
# the running one; delete takes a finished recording's file and entry and the history
# keeps it; an episode that failed is planned again at once on its repeat.
# Prints "N passed, N failed" and fails when any case fails.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../lib/check.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../lib/broadcast.sh"
schedule=$1
recorder=$2
source_dir=${VELMORA_SOURCE:?}
work=$(mktemp -d /tmp/velmora-keeping-XXXXXX)
export TZ=UTC
export XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config XDG_VIDEOS_DIR=$work/videos
export VELMORA_RECORDER=$recorder

cleanup() {
  stop_servers
  mountpoint -q "$work/small" && umount "$work/small"
  [ -n "${KEEP_WORK:-}" ] || rm -rf "$work"
}
trap cleanup EXIT
contains() { grep -qF -- "$2" "$1"; }
query() { sqlite3 -cmd ".timeout 20000" "$1" "$2"; }
xmltv_time() { date -u -d "@$1" +%Y%m%d%H%M%S; }
new_db() {  # new_db NAME: a database with the loopback channels
  "$schedule" --db "$work/$1.db" channels import "$work/channels.m3u" >/dev/null 2>&1
  echo "$work/$1.db"
}
# A time $2 seconds after $1, as add and run read it. Each case starts its recordings some
# seconds ahead: a loaded machine may take seconds for each command before the runner starts.
at() { date -d "@$(($1 + $2))" '+%Y-%m-%d %H:%M:%S'; }
# add_at DB START DURATION TITLE FOLDER [OPTIONS...]: a recording of Loop A.
add_at() {
  "$schedule" --db "$1" add --channel "Loop A" --start "$2" --duration "$3" --title "$4" --profile "Copie TS" \
    --dir "$5" "${@:6}" >/dev/null 2>&1
}
# programme CHANNEL START STOP TITLE EPISODE [REPEAT]: one programme of a guide.
programme() {
  echo "<programme start=\"$(xmltv_time "$2") +0000\" stop=\"$(xmltv_time "$3") +0000\" channel=\"$1\">" \
    "<title>$4</title><episode-num system=\"onscreen\">$5</episode-num>${6:+<previously-shown/>}</programme>"
}
guide() {  # guide PROGRAMMES...
  echo '<?xml version="1.0" encoding="UTF-8"?><tv><channel id="loop-a.test"><display-name>Loop A</display-name></channel>'
  echo '<channel id="dead.test"><display-name>Dead</display-name></channel>'
  printf '%s\n' "$@"
  echo '</tv>'
}

make_broadcast
serve
mkdir -p "$work/config/velmora"
cp "$source_dir/samples/Programmations/profils.xml" "$work/config/velmora/"
cat >"$work/channels.m3u" <<M3U
#EXTM3U
#EXTINF:-1 tvg-id="loop-a.test",Loop A
http://127.0.0.1:$port/live.ts
#EXTINF:-1 tvg-id="dead.test",Dead
http://127.0.0.1:9/live.ts
M3U

# 1. A rule keeping one episode: once the second is recorded whole, the first is deleted,
#    file and entry, and the history keeps both with the reason.
by_count() {
  local db now
  db=$(new_db count)
  now=$(date +%s)
  guide "$(programme loop-a.test $((now + 30)) $((now + 45)) Serial S01E01)" \
    "$(programme loop-a.test $((now + 50)) $((now + 65)) Serial S01E02)" >"$work/count.xml"
  "$schedule" --db "$db" guide import "$work/count.xml" >/dev/null 2>&1
  "$schedule" --db "$db" add --guide Serial --every --keep 1 --profile "Copie TS" --dir "$work/count" \
    >"$work/count.add" 2>&1
  query "$db" "SELECT file FROM recordings ORDER BY start LIMIT 1" >"$work/count.first"
  "$schedule" --db "$db" run --until "$(at $now 80)" >"$work/count.run" 2>&1
  query "$db" "SELECT group_concat(episode_label || '=' || state, ' ') FROM recordings" >"$work/count.left"
  "$schedule" --db "$db" history >"$work/count.history" 2>&1
}

# 2. Kept two days: three days later the recording and its file go; one kept five days stays.
by_age() {
  local db now
  db=$(new_db age)
  now=$(date +%s)
  add_at "$db" "$(at $now 20)" 8s short "$work/age" --keep-days 2
  add_at "$db" "$(at $now 30)" 8s longer "$work/age" --keep-days 5
  "$schedule" --db "$db" run --until "$(at $now 45)" >"$work/age.run" 2>&1
  query "$db" "SELECT file FROM recordings ORDER BY id" >"$work/age.files"
  ASAN_OPTIONS=verify_asan_link_order=0 faketime -f '+3d' "$schedule" --db "$db" run --once >"$work/age.later.run" 2>&1
  query "$db" "SELECT group_concat(title, ' ') FROM recordings" >"$work/age.left"
  "$schedule" --db "$db" history >"$work/age.history" 2>&1
}

# 3. A small disk: two finished recordings on it, the older kept forever; with less free
#    than min-free-space, the next recording's start deletes the other, not the kept one
#    nor the one running.
by_space() {
  local db free now
  db=$(new_db space)
  mkdir -p "$work/small"
  if ! mount -t tmpfs -o size=24m tmpfs "$work/small"; then
    echo "cannot mount a tmpfs" >"$work/space.unmounted"
    return
  fi
  # No floor while the two are recorded: the tmpfs is far under the default's.
  "$schedule" --db "$db" config min-free-space 0 >/dev/null 2>&1
  now=$(date +%s)
  add_at "$db" "$(at $now 20)" 6s kept "$work/small"
  add_at "$db" "$(at $now 30)" 6s older "$work/small"
  "$schedule" --db "$db" keep 1 --forever >"$work/space.keep" 2>&1
  "$schedule" --db "$db" run --until "$(at $now 42)" >"$work/space.first.run" 2>&1
  query "$db" "SELECT file FROM recordings ORDER BY id" >"$work/space.files"
  free=$(df --output=avail -B1 "$work/small" | tail -1)
  "$schedule" --db "$db" config min-free-space $((free + 4096)) >/dev/null 2>&1
  now=$(date +%s)
  add_at "$db" "$(at $now 15)" 6s new "$work/small"
  "$schedule" --db "$db" run --until "$(at $now 28)" >"$work/space.run" 2>&1
  query "$db" "SELECT group_concat(title || '=' || state, ' ') FROM recordings" >"$work/space.left"
  "$schedule" --db "$db" history >"$work/space.history" 2>&1
}

# 4. delete: a finished recording's file and entry go, the history keeps it; one to come is refused.
deleted() {
  local db now
  db=$(new_db deleted)
  now=$(date +%s)
  add_at "$db" "$(at $now 15)" 6s gone "$work/gone"
  add_at "$db" "$(at $now 3600)" 1m later "$work/gone"
  "$schedule" --db "$db" run --until "$(at $now 28)" >"$work/deleted.run" 2>&1
  query "$db" "SELECT file FROM recordings WHERE id = 1" >"$work/deleted.file"
  "$schedule" --db "$db" delete 1 >"$work/deleted.out" 2>&1
  "$schedule" --db "$db" delete 2 >"$work/deleted.later" 2>&1
  echo $? >"$work/deleted.later.status"
  "$schedule" --db "$db" list >"$work/deleted.list" 2>&1
  "$schedule" --db "$db" history >"$work/deleted.history" 2>&1
}

# 5. An episode whose recording failed (its channel refuses) is planned again at once on its
#    repeat, which list says; before, new episodes only passed the repeat over.
rerecord() {
  local db now
  db=$(new_db rerecord)
  now=$(date +%s)
  guide "$(programme dead.test $((now + 25)) $((now + 35)) Saga S02E03)" \
    "$(programme dead.test $((now + 3600)) $((now + 4200)) Saga S02E03 repeat)" >"$work/rerecord.xml"
  "$schedule" --db "$db" guide import "$work/rerecord.xml" >/dev/null 2>&1
  "$schedule" --db "$db" add --guide Saga --every --new-only --profile "Copie TS" --dir "$work/rerecord" \
    >/dev/null 2>&1
  "$schedule" --db "$db" list --airings >"$work/rerecord.before" 2>&1
  "$schedule" --db "$db" run --until "$(at $now 50)" >"$work/rerecord.run" 2>&1
  "$schedule" --db "$db" list --airings >"$work/rerecord.after" 2>&1
}

lane() { local case; for case in "$@"; do $case; done; }
lane by_count by_age &
first_lane=$!
lane by_space deleted rerecord &
second_lane=$!
wait $first_lane $second_lane

check "once the second episode was recorded whole, the rule keeping one deleted the first" \
  contains "$work/count.run" "deleted #1 Loop A - Serial"
check "the older episode went with its file, the newer stays" \
  eval '[ "$(cat "$work/count.left")" = "S01E02=done" ] && [ ! -e "$(cat "$work/count.first")" ]'
check "the history keeps the deleted episode and why" \
  contains "$work/count.history" "its rule keeps the 1 newest episodes recorded whole"

check "three days later, the recording kept two days is deleted" \
  contains "$work/age.later.run" "kept 2 days after its broadcast"
check "its file went, the one kept five days stays" \
  eval '[ "$(cat "$work/age.left")" = "longer" ] && [ ! -e "$(head -1 "$work/age.files")" ] && [ -s "$(tail -1 "$work/age.files")" ]'
check "the history says when and why" grep -qE "deleted .*: kept 2 days after its broadcast" "$work/age.history"

if [ -f "$work/space.unmounted" ]; then
  fail "a tmpfs could not be mounted for the small disk"
else
  check "under min-free-space, the runner deleted the oldest not kept before the recording, and said so" \
    grep -qE "^deleted #2 Loop A - older: only [0-9]+ bytes were free" "$work/space.run"
  check "its file went; the one kept forever stays" \
    eval '[ ! -e "$(sed -n 2p "$work/space.files")" ] && [ -s "$(sed -n 1p "$work/space.files")" ]'
  check "the kept one and the new one remain, the new recorded" grep -qxE "kept=(done|partial) new=(done|partial)" "$work/space.left"
  check "the deletion came before the new recording started" \
    eval '[ "$(grep -oE "^(deleted|started) " "$work/space.run" | head -2 | tr -d "\n")" = "deleted started " ]'
  check "the history keeps the deletion's reason" grep -qE "deleted .*: only [0-9]+ bytes were free" "$work/space.history"
fi

check "delete says what went" eval 'contains "$work/deleted.out" "deleted #1: Loop A - gone" && contains "$work/deleted.out" "$(cat "$work/deleted.file")"'
check "the file is gone" [ ! -e "$(cat "$work/deleted.file")" ]
check "list no longer shows it" eval '! grep -qE "^1 " "$work/deleted.list"'
check "the history shows it recorded and deleted by you" \
  eval 'grep -qE "^1 +done .*Loop A - gone" "$work/deleted.history" && contains "$work/deleted.history" ": deleted by you"'
check "a recording to come is not deleted" \
  eval '[ "$(cat "$work/deleted.later.status")" = 1 ] && contains "$work/deleted.later" "only a finished recording is deleted"'

check "before the failure, new episodes only passed the repeat over" contains "$work/rerecord.before" "a repeat, as the guide says"
check "the runner planned the repeat at once after the failure" grep -qE "^planned #2 Dead - Saga" "$work/rerecord.run"
check "list says why it is recorded again" contains "$work/rerecord.after" "why: recorded again: #1 of this episode ended failed"

check "no sanitizer finding" sanitizer_free "$work"/*.run

report
