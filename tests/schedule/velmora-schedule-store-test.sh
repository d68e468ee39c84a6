#!/usr/bin/env bash
# End-to-end tests of what velmora-schedule's add, list, remove, priority and guide import
# answer, on the real program and real databases: ids, an airing planned once, the
# stored defaults and the conflict setting, times said with their dates, recordings that
# follow a newer guide, refused requests and texts shown safely. No recording is made.
# Prints "N passed, N failed" and fails when any case fails.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../lib/check.sh"
schedule=$1
source_dir=${VELMORA_SOURCE:?}
work=$(mktemp -d /tmp/velmora-schedule-store-XXXXXX)
export TZ='CET-1CEST,M3.5.0,M10.5.0/3'
export XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config XDG_VIDEOS_DIR=$work/videos
trap '[ -n "${KEEP_WORK:-}" ] || rm -rf "$work"' EXIT
contains() { grep -qF -- "$2" "$1"; }
lacks() { ! grep -qF -- "$2" "$1"; }
query() { sqlite3 "$1" "$2"; }
xmltv_time() { date -u -d "@$1" '+%Y%m%d%H%M%S +0000'; }

mkdir -p "$work/config/velmora"
cp "$source_dir/samples/Programmations/profils.xml" "$work/config/velmora/"
cat >"$work/channels.m3u" <<M3U
#EXTM3U
#EXTINF:-1 tvg-id="a.test",Loop A
http://127.0.0.1:9/a.ts
#EXTINF:-1 tvg-id="b.test",Télé Ça Va
http://127.0.0.1:9/b.ts
#EXTINF:-1,TV %title% %Y
http://127.0.0.1:9/c.ts
M3U
now=$(( $(date +%s) / 3600 * 3600 + 7200 ))
guide() {  # guide FILE SERIES_START FILM_TITLE: news then a series on A, a film (or another programme) on B, an unlinked channel
  cat >"$1" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<tv>
  <channel id="a.test"><display-name>A</display-name></channel>
  <channel id="b.test"><display-name>B</display-name></channel>
  <channel id="nowhere.test"><display-name>Nowhere</display-name></channel>
  <programme start="$(xmltv_time $((now - 3600)))" stop="$(xmltv_time "$2")" channel="a.test"><title>Journal</title></programme>
  <programme start="$(xmltv_time "$2")" stop="$(xmltv_time $(($2 + 1800)))" channel="a.test"><title>Série</title></programme>
  <programme start="$(xmltv_time $(($2 + 86400)))" stop="$(xmltv_time $(($2 + 86400 + 1800)))" channel="a.test"><title>Série</title></programme>
  <programme start="$(xmltv_time $now)" stop="$(xmltv_time $((now + 7200)))" channel="b.test"><title>$3</title></programme>
  <programme start="$(xmltv_time $now)" stop="$(xmltv_time $((now + 3600)))" channel="nowhere.test"><title>Ailleurs</title></programme>
</tv>
XML
}

db=$work/store.db
run() { "$schedule" --db "$db" "$@"; }
run channels import "$work/channels.m3u" >/dev/null
guide "$work/guide1.xml" "$now" Film
run guide import "$work/guide1.xml" >/dev/null

# Ids are never handed out again.
run add --channel "Loop A" --start +3h --duration 10m --title A >"$work/ids.out" 2>&1
run remove 1 >/dev/null
run add --channel "Loop A" --start +3h --duration 10m --title B >>"$work/ids.out" 2>&1
check "a removed recording's id is not given again" contains "$work/ids.out" "added #2: Loop A - B"
run remove 2 >/dev/null

# An airing is planned once, whether asked again or by a rule.
run add --guide Film >"$work/once.out" 2>&1
run add --guide film >>"$work/once.out" 2>&1
check "the same airing asked twice is said to be planned" contains "$work/once.out" "already planned: #3 records that airing of \"Film\""
run add --guide Film --every >>"$work/once.out" 2>&1
check "nor does a rule plan it again" [ "$(query "$db" "SELECT count(*) FROM recordings WHERE title = 'Film' AND state <> 'cancelled'")" = 1 ]

# The stored defaults: the profile "Copie TS" makes .ts files; padding, folder and pattern.
check "without --profile, the default profile's container" [ "$(query "$db" "SELECT profile || ',' || substr(file, -3) FROM recordings WHERE id = 3")" = "Copie TS,.ts" ]
run config default-pre 3 >/dev/null
run config folder "$work/store-videos" >/dev/null
run config name-pattern "%title%/%Y-%m-%d %H%M" >/dev/null
run add --guide Série --every >"$work/defaults.out" 2>&1
check "a rule takes the stored padding, folder and pattern, with folders inside" \
  [ "$(query "$db" "SELECT count(*) FROM recordings WHERE title = 'Série' AND pre = 180 AND file LIKE '$work/store-videos/Série/%.ts'")" = 2 ]
run config default-pre 0 >/dev/null

# list: the time zone once, dates when not today, padding, the reason of a failure.
run list >"$work/list.out" 2>&1
check "list names the time zone once" [ "$(grep -c "^times in CET, UTC+0100" "$work/list.out")" = 1 ]
tomorrow=$(date -d "@$((now + 86400))" '+%Y-%m-%d %H:%M')
check "a time not today has its date" grep -qE "^[0-9]+ +scheduled +$tomorrow " "$work/list.out"
check "list shows the padding" grep -qE "^[0-9]+ +scheduled .* -3/\+0 min +Loop A +Série" "$work/list.out"
query "$db" "UPDATE recordings SET state = 'failed', reason = 'la source ne répond pas' WHERE id = 3"
run list >"$work/reason.out" 2>&1
check "list shows a failure's reason" contains "$work/reason.out" "    reason: la source ne répond pas"
query "$db" "UPDATE recordings SET state = 'scheduled', reason = '' WHERE id = 3"

# A newer guide: the series moved by 1 h 30 and another programme took the film's slot.
guide "$work/guide2.xml" $((now + 5400)) Autre
run guide import "$work/guide2.xml" >"$work/follow.out" 2>&1
check "the rule's recordings moved with their airings" \
  [ "$(query "$db" "SELECT group_concat(start - $now, ',') FROM (SELECT start FROM recordings WHERE title = 'Série' AND state = 'scheduled' ORDER BY start)")" = "5400,91800" ]
check "no third recording of the series" [ "$(query "$db" "SELECT count(*) FROM recordings WHERE title = 'Série'")" = 2 ]
check "the film whose slot went is cancelled" [ "$(query "$db" "SELECT state FROM recordings WHERE id = 3")" = cancelled ]
check "the import says so" contains "$work/follow.out" "1 recording(s) cancelled"
run list >"$work/follow.list" 2>&1
check "list says why" contains "$work/follow.list" "reason: the newer guide no longer lists it: \"Autre\" airs at that time"

# Tuners: the stored max-parallel, a priority per recording, the later-added gives way.
db=$work/tuners.db
run channels import "$work/channels.m3u" >/dev/null
run config max-parallel 1 >/dev/null
run add --channel "Loop A" --start +2h --duration 30m --title first >"$work/tuners.out" 2>&1
run add --channel "loop a" --start +2h10m --duration 30m --title second >>"$work/tuners.out" 2>&1
check "the later-added gives way, in add's answer" contains "$work/tuners.out" "conflict: #2 gives way: more than 1 recordings at once"
run list >"$work/tuners.list" 2>&1
check "and in list" grep -qE "^2 +conflict .*second" "$work/tuners.list"
run priority 2 5 >/dev/null
run list >"$work/tuners.list2" 2>&1
check "a higher priority goes first" grep -qE "^1 +conflict .*first" "$work/tuners.list2"
run add --channel "Loop A" --start +5h --duration 30m --priority 3 --title third >/dev/null 2>&1
check "add --priority is kept" [ "$(query "$db" "SELECT priority FROM recordings WHERE title = 'third'")" = 3 ]
run add --channel "Loop A" --start +6h --duration 1m --max-parallel 4 >"$work/parallel.out" 2>&1
check "--max-parallel is no option of add any more" contains "$work/parallel.out" "--max-parallel"

# Times: a stop not after the start is refused; the next day and long windows are said with their date.
run add --channel "Loop A" --start "2030-01-01 10:00" --stop "2030-01-01 09:00" >"$work/times1.out" 2>&1
check "a stop before the start is refused" [ $? = 1 ]
check "with both times" contains "$work/times1.out" "the stop (2030-01-01 09:00) is not after the start (2030-01-01 10:00)"
run add --channel "Loop A" --start "2030-01-01 22:00" --stop 01:00 --title overnight >"$work/times2.out" 2>&1
check "a stop read as the next day says its date" contains "$work/times2.out" "note: --stop 01:00 is taken as the next day: Wed 2030-01-02 01:00"
# A stop of day alone more than 12 hours on was most likely meant before the start: refused, with what was read.
earlier=$(date -d '-1 min' +%H:%M)
run add --channel "Loop A" --start now --stop "$earlier" --title long >"$work/times3.out" 2>&1
check "a stop of day alone read 23 hours on is refused" [ $? = 1 ]
check "naming what was read and asking for the date" grep -qE "^velmora-schedule: --stop \"$earlier\" is read as $(date -d "tomorrow $earlier" '+%a %Y-%m-%d %H:%M'), 23 h 5[89] min after the start .*needs its stop's date" "$work/times3.out"
check "and nothing is stored" [ "$(query "$db" "SELECT count(*) FROM recordings WHERE title = 'long'")" = 0 ]
run add --channel "Loop A" --start now --stop "$(date -d "tomorrow $earlier" '+%Y-%m-%d %H:%M')" --title long >"$work/times4.out" 2>&1
check "with its date the long window is taken" contains "$work/times4.out" "added #"
check "and its length said" grep -qE "^note: the recording lasts 23 h 5[89] min, from " "$work/times4.out"
run add --channel "Loop A" --start "2030-01-01 20:00" --stop 19:00 >"$work/times5.out" 2>&1
check "a stop of day alone before the start is refused" contains "$work/times5.out" \
  '--stop "19:00" is read as Wed 2030-01-02 19:00, 23 h after the start (Tue 2030-01-01 20:00)'

# The hours of the changes of summer time (2030-10-27 and 2030-03-31 here) are refused without an offset.
run add --channel "Loop A" --start "2030-10-27 02:30" --duration 10m --title twice >"$work/dst1.out" 2>&1
check "a time the clock shows twice is refused" [ $? = 1 ]
check "naming both instants with their offsets" contains "$work/dst1.out" \
  '--start "2030-10-27 02:30": this local time comes twice (the clock goes back when summer time ends); write the one meant with its offset: 2030-10-27 02:30+02:00 or 2030-10-27 02:30+01:00'
run add --channel "Loop A" --start "2030-03-31 02:30" --duration 10m --title never >"$work/dst2.out" 2>&1
check "a time the clock skips is refused, naming the instants around it" contains "$work/dst2.out" \
  'this local time does not exist (the clock skips that hour when summer time begins); write the instant meant with its offset: 2030-03-31 01:30+01:00 or 2030-03-31 03:30+02:00'
check "neither is stored" [ "$(query "$db" "SELECT count(*) FROM recordings WHERE title IN ('twice', 'never')")" = 0 ]
run add --channel "Loop A" --start "2030-10-27 02:30+01:00" --duration 10m --title "second 02:30" >"$work/dst3.out" 2>&1
check "with its offset, the second 02:30 is taken" \
  [ "$(query "$db" "SELECT start FROM recordings WHERE title = 'second 02:30'")" = "$(date -u -d '2030-10-27 01:30' +%s)" ]

# Values that would lose a recording later are refused, and nothing is stored.
for bad in "--start +5h --duration 1m --post 1441" "--start +5h --duration 1m --pre 35791395" \
           "--start 2299-01-01T10:00 --duration 1m"; do
  # shellcheck disable=SC2086  # options and their values
  run add --channel "Loop A" $bad --title "bad $bad" >"$work/bad.out" 2>&1
  check "add $bad is refused" [ $? = 1 ]
done
check "none of them is stored" [ "$(query "$db" "SELECT count(*) FROM recordings WHERE title LIKE 'bad %'")" = 0 ]
run config default-post 99999999999 >"$work/config-bad.out" 2>&1
check "config default-post 99999999999 is refused" contains "$work/config-bad.out" 'not a padding of 0 to 1440 minutes'
run config name-pattern "../%title%" >"$work/config-bad.out" 2>&1
check "config name-pattern going up a folder is refused" contains "$work/config-bad.out" 'it must stay inside the folder'
run add --channel "Loop A" --start +5h --duration 1m --title "after config" >"$work/config-after.out" 2>&1
check "add works after the refused settings" contains "$work/config-after.out" "added #"

# Refused requests name what was not understood or why.
run lst >"$work/typo1.out" 2>&1
check "a mistyped command is named" contains "$work/typo1.out" "lst"
run add --chanel "Loop A" --start +1h --duration 1m >"$work/typo2.out" 2>&1
check "a mistyped option is named" contains "$work/typo2.out" "--chanel"
"$schedule" list --db "$db" >"$work/dbafter.out" 2>&1
check "--db is taken after the command" contains "$work/dbafter.out" "third"
run add --guide Film --start now >"$work/guideopt.out" 2>&1
check "--start is refused with --guide" [ $? != 0 ]
db=$work/store.db
run add --guide Ailleurs >"$work/unlinked.out" 2>&1
check "an airing on an unlinked guide channel says so" contains "$work/unlinked.out" "\"nowhere.test\", which is linked to no channel of the list"
run add --channel "télé ça va" --start +4h --duration 1m --title accents >"$work/case.out" 2>&1
check "a channel is found whatever its case, accents included" contains "$work/case.out" "Télé Ça Va - accents"
for pattern in "../%title%" "/tmp/%title%"; do
  run add --channel "Loop A" --start +4h --duration 1m --name "$pattern" >"$work/pattern.out" 2>&1
  check "--name $pattern is refused" contains "$work/pattern.out" "it must stay inside the folder"
done
run add --channel "Loop A" --start +4h --duration 1m --dir "$work/say \"hi\"" --title quoted >"$work/recorder.out" 2>&1
check "what the recorder would refuse is refused, with its reason" \
  contains "$work/recorder.out" "the recorder would refuse this recording: --file : '$work/say \"hi\"/"
run add --channel "Loop A" --start +4h --duration 1m --dir "$work/Łódź \"hi\"" --title quoted >"$work/recorder-utf8.out" 2>&1
check "the recorder's reason keeps the name it quotes as it was typed" \
  contains "$work/recorder-utf8.out" "the recorder would refuse this recording: --file : '$work/Łódź \"hi\"/"

# Texts stay texts.
run add --channel "TV %title% %Y" --start +4h --duration 1m --title "$(printf 'Bonjour\033[31m rouge')" --name "%channel% %title%" >"$work/texts.out" 2>&1
check "a field inside a channel name stays as it is" contains "$work/texts.out" "TV %title% %Y Bonjour_[31m rouge.ts"
run list >"$work/texts.list" 2>&1
check "list shows control characters escaped" contains "$work/texts.list" 'Bonjour\x1B[31m rouge'
check "and never raw" lacks "$work/texts.list" "$(printf '\033')"
long=$(printf 'Été à Nîmes %.0s' $(seq 1 30))
run add --channel "Loop A" --start +4h --duration 1m --title "$long" --name "%title% %Y" >"$work/long.out" 2>&1
name=$(query "$db" "SELECT file FROM recordings WHERE title LIKE 'Été à Nîmes Été%'")
check "a long name is shortened to what the file system takes" [ "$(basename "$name" | wc -c)" -le 256 ]
check "the title part is cut, the rest kept" [ "${name: -8}" = " $(date -d '+4 hours' +%Y).ts" ]

# A database of the version before messages kept English sentences: opened, its reason is
# a message, shown as before to an English reader and in French to a French one.
older=$work/older.db
sqlite3 "$older" <"$(dirname "${BASH_SOURCE[0]}")/fixtures/schedule-version-10.sql"
query "$older" "INSERT INTO channels(name, address) VALUES('Loop A', 'udp://@127.0.0.1:5000');
                INSERT INTO recordings(channel_id, title, start, stop, file, state, reason)
                VALUES(1, 'Older', $(( $(date +%s) + 3600 )), $(( $(date +%s) + 3660 )), '$work/older.ts', 'failed',
                       'the recorder ended with exit status 7 (see its log)')"
env -u LC_ALL -u LC_MESSAGES LANG=C.UTF-8 "$schedule" --db "$older" list >"$work/older-en.list" 2>&1
env -u LC_ALL -u LC_MESSAGES LANG=fr_FR.UTF-8 "$schedule" --db "$older" list >"$work/older-fr.list" 2>&1
check "an older database's reason is kept as a message" \
  [ "$(query "$older" "SELECT json_extract(reason, '$.code') FROM recordings")" = reason.exit-status ]
check "it is shown in English as it was written" contains "$work/older-en.list" \
  "reason: the recorder ended with exit status 7 (see its log)"
check "and in French to a French reader" contains "$work/older-fr.list" \
  "l'enregistreur s'est terminé avec le code 7 (voir son journal)"

# A French reader is told a command's refusal and an import's report in French, and an
# English one as before.
french=$work/french.db
in_french() { env -u LC_ALL -u LC_MESSAGES LANG=fr_FR.UTF-8 "$schedule" --db "$french" "$@"; }
in_french channels import "$work/channels.m3u" >"$work/french-channels.out" 2>&1
guide "$work/french-guide.xml" $((now + 3600)) Film
in_french guide import "$work/french-guide.xml" >"$work/french-guide.out" 2>&1
in_french remove 999 >"$work/french-remove.out" 2>&1
check "a refusal ends in error in French too" [ $? = 1 ]
check "the refusal is said in French" contains "$work/french-remove.out" "aucun enregistrement n°999"
check "the list's import is reported in French" contains "$work/french-channels.out" \
  "chaînes : 3 ajoutée(s), 0 mise(s) à jour depuis"
check "the guide's import is reported in French" contains "$work/french-guide.out" "programmes sur 3 chaînes"
env -u LC_ALL -u LC_MESSAGES LANG=C.UTF-8 "$schedule" --db "$french" remove 999 >"$work/english-remove.out" 2>&1
check "and in English to an English reader" contains "$work/english-remove.out" "no recording #999"

# A database whose recordings table is damaged past its header: run and serve refuse it at
# their start, with the message list gives, rather than start and fail later.
damaged=$work/damaged.db
"$schedule" --db "$damaged" channels import "$work/channels.m3u" >/dev/null
"$schedule" --db "$damaged" add --channel "Loop A" --start +1h --duration 1m >/dev/null 2>&1
root=$(query "$damaged" "SELECT rootpage FROM sqlite_master WHERE name = 'recordings'")
page_size=$(query "$damaged" "PRAGMA page_size")
printf '\0' | dd of="$damaged" bs=1 seek=$(( (root - 1) * page_size )) conv=notrunc status=none
"$schedule" --db "$damaged" list >"$work/damaged.list" 2>&1
timeout 20 "$schedule" --db "$damaged" run --once >"$work/damaged.run" 2>&1
check "run refuses a damaged database" [ $? = 1 ]
timeout 20 "$schedule" --db "$damaged" serve --listen 127.0.0.1:0 >"$work/damaged.serve" 2>&1
check "serve refuses it, and serves nothing" [ $? = 1 ]
check "list names the damage" contains "$work/damaged.list" "damaged.db is damaged or is not a schedule database"
says_what_list_says() { [ "$(cat "$1")" = "$(cat "$work/damaged.list")" ]; }
check "run says what list says" says_what_list_says "$work/damaged.run"
check "serve says what list says" says_what_list_says "$work/damaged.serve"

check "no sanitizer finding" sanitizer_free "$work"/*.out "$work"/*.list
report
