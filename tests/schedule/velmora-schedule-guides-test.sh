#!/usr/bin/env bash
# End-to-end tests of velmora-schedule with guides and channel lists as they are
# published: zone names in times, channels declared twice, names in other scripts and
# cases, attributes after the comma, gzip from a local web server, standard input,
# failed fetches, daily sources refreshed by the runner, and new episodes only.
# Prints "N passed, N failed" and fails when any case fails.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../lib/check.sh"
schedule=$1
work=$(mktemp -d /tmp/velmora-guides-XXXXXX)
export TZ=UTC0
export XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config XDG_VIDEOS_DIR=$work/videos
server=
silent=

cleanup() {
  [ -n "$server" ] && kill "$server" 2>/dev/null
  [ -n "$silent" ] && kill "$silent" 2>/dev/null
  [ -n "${KEEP_WORK:-}" ] || rm -rf "$work"
}
trap cleanup EXIT
contains() { grep -qF -- "$2" "$1"; }
run() { "$schedule" --db "$work/schedule.db" "$@"; }
day() { date -u -d "@$(($(date +%s) + 86400 * $1))" +%Y%m%d; }

mkdir -p "$work/site"
cat >"$work/chaines.m3u" <<'M3U'
#EXTM3U
#EXTINF:-1,tvg-id="one.cn" tvg-name="One" group-title="央视",第一台 高清
http://127.0.0.1:9/one.ts
#EXTINF:-1 group-title="Mongol",Гэр бүл ТВ
http://127.0.0.1:9/ger.ts
#EXTINF:-1,Sport+
http://127.0.0.1:9/sport.ts
M3U
cat >"$work/site/guide.xml" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<tv>
  <channel id="one.cn"><display-name>CCTV</display-name></channel>
  <channel id="ger.mn"><display-name>Гэр Бүл ТВ</display-name></channel>
  <channel id="sport"><display-name>Sport+</display-name></channel>
  <channel id="sport"><display-name>SPORTPLUS</display-name></channel>
  <programme start="$(day 1)200500 BST" stop="$(day 1)210000 BST" channel="one.cn"><title>新闻</title></programme>
  <programme start="$(day 1)200000 +02:00" stop="$(day 1)210000 +02" channel="ger.mn"><title>Мэдээ</title></programme>
  <programme start="$(day 1)200000 -05" channel="sport"><title>Doc</title>
    <episode-num system="dd_progid">EP0123.0045</episode-num><episode-num system="xmltv_ns">1.13.0/1</episode-num></programme>
  <programme start="$(day 2)200000 -05" channel="sport"><title>Doc</title>
    <episode-num system="onscreen">S02E14</episode-num></programme>
  <programme start="$(day 3)200000 -05" stop="$(day 3)210000 -05" channel="sport"><title>Doc</title><sub-title>Autre</sub-title>
    <previously-shown/></programme>
  <programme start="$(day 3)2200 Mars" channel="sport"><title>Doc</title></programme>
</tv>
XML
gzip -k "$work/site/guide.xml"
mv "$work/site/guide.xml.gz" "$work/site/guide"  # told gzip by its bytes, not its name
head -c 3000 /dev/urandom >"$work/site/large.bin"

# A local web server on a free port.
python3 -m http.server 0 --bind 127.0.0.1 --directory "$work/site" >"$work/server.log" 2>&1 &
server=$!
for _ in $(seq 1 50); do
  port=$(grep -oE 'port [0-9]+' "$work/server.log" | grep -oE '[0-9]+' | head -1)
  [ -n "$port" ] && break
  sleep 0.1
done
base=http://127.0.0.1:${port:-0}

run channels import - <"$work/chaines.m3u" >"$work/channels.out" 2>&1
run guide import "$base/guide" >"$work/guide.out" 2>&1
echo $? >"$work/guide.status"
run channels list >"$work/channels.list" 2>&1
run channels import - <"$work/chaines.m3u" >"$work/channels-again.out" 2>&1
check "a list from standard input is imported" contains "$work/channels.out" "channels: 3 added, 0 updated from -; 0 of 3 linked to the guide"
check "a list imported again counts its channels the guide links" \
  contains "$work/channels-again.out" "channels: 0 added, 3 updated from -; 3 of 3 linked to the guide"
check "attributes after the comma give the name and the tvg-id" contains "$work/channels.list" "第一台 高清  [央视]  guide: one.cn"
check "names link whatever their case, in any script" contains "$work/channels.list" "Гэр бүл ТВ  [Mongol]  guide: ger.mn"
check "a channel declared twice links by its first name" contains "$work/channels.list" "Sport+  guide: sport"
check "a gzip guide from an address is imported" [ "$(cat "$work/guide.status")" = 0 ]
check "the summary counts what was stored" contains "$work/guide.out" "guide: 5 programmes on 3 channels (3 linked to a channel of the list)"
check "an unreadable time is named with its line" \
  contains "$work/guide.out" "1 unreadable time(s): 1 programme(s) skipped, 0 kept without their stop; line 15: \"$(day 3)2200 Mars\""

run add --guide "МЭДЭЭ" --channel "гэр бүл тв" >"$work/add-ger.out" 2>&1
check "titles and channels are found whatever their case" contains "$work/add-ger.out" "Гэр бүл ТВ - Мэдээ, "
run add --guide doc --every --new-only --dir "$work/videos" >"$work/add-doc.out" 2>&1
check "add tells the episode" contains "$work/add-doc.out" "Sport+ - Doc S02E14, "
check "new episodes only: the same episode is recorded once" [ "$(grep -c "^added #" "$work/add-doc.out")" = 1 ]
run list --airings >"$work/list.out" 2>&1
check "list shows the episode" grep -qE "Sport\+ +Doc S02E14$" "$work/list.out"
check "list --airings tells why an airing is skipped" grep -qE "Sport\+  Doc S02E14: already planned \(#2\)$" "$work/list.out"
check "list --airings tells a repeat" grep -qE "Sport\+  Doc: a repeat, as the guide says$" "$work/list.out"

# Failed fetches: the guide stays, the status is 1, the message says why.
before=$(sqlite3 "$work/schedule.db" "SELECT count(*) FROM programmes")
run guide import "$base/missing.xml" >"$work/missing.out" 2>&1
echo $? >"$work/missing.status"
run config fetch-max-size 1K >/dev/null
run guide import "$base/large.bin" >"$work/large.out" 2>&1
echo $? >"$work/large.status"
run config fetch-max-size 4G >/dev/null
# A server that takes the connection and never answers.
python3 -c 'import socket, time
s = socket.socket(); s.bind(("127.0.0.1", 0)); s.listen(); print(s.getsockname()[1], flush=True)
connection = s.accept(); time.sleep(60)' >"$work/silent.port" &
silent=$!
for _ in $(seq 1 50); do [ -s "$work/silent.port" ] && break; sleep 0.1; done
run config fetch-timeout 1 >/dev/null
run guide import "http://127.0.0.1:$(cat "$work/silent.port")/guide.xml" >"$work/silent.out" 2>&1
run config fetch-timeout 600 >/dev/null
printf '<tv><programme start="2026-12-25" channel="x"><title>T</title></programme></tv>' >"$work/unreadable.xml"
run guide import - <"$work/unreadable.xml" >"$work/unreadable.out" 2>&1
echo $? >"$work/unreadable.status"
check "a missing address fails with status 1" [ "$(cat "$work/missing.status")" = 1 ]
check "a missing address is told" contains "$work/missing.out" "cannot fetch $base/missing.xml: The requested URL returned error: 404"
check "an answer beyond the size limit fails" contains "$work/large.out" "larger than the limit of 1024 bytes; the guide kept before is unchanged"
check "a silent server is given up after the time-out" contains "$work/silent.out" "no complete answer within 1 s"
check "a guide of unreadable times fails with status 1" [ "$(cat "$work/unreadable.status")" = 1 ]
check "a guide of unreadable times is named" contains "$work/unreadable.out" "not one programme has a start that is an XMLTV time (1 unreadable; line 1: \"2026-12-25\")"
check "failed imports keep the guide" [ "$(sqlite3 "$work/schedule.db" "SELECT count(*) FROM programmes")" = "$before" ]

# Sources: the runner imports them, a failure shows in list's head.
run guide source add "$base/guide" >"$work/source.out" 2>&1
run guide source add "$base/gone.xml" >/dev/null 2>&1
run channels source add "$work/chaines.m3u" >/dev/null 2>&1
# The recordings added above are tomorrow: the runner runs for a few seconds.
run run --until +4s --recorder /bin/true >"$work/run.out" 2>&1
run guide source list >"$work/sources.out" 2>&1
run list >"$work/list2.out" 2>&1
check "source add says when it is imported" contains "$work/source.out" "guide source #1: $base/guide"
check "the runner refreshes the sources" contains "$work/run.out" "refreshed guide source #1: guide: 5 programmes on 3 channels"
check "the runner refreshes channel lists" contains "$work/run.out" "refreshed channels source #3: channels: 0 added, 3 updated"
check "the runner logs a failed refresh" contains "$work/run.out" "could not refresh guide source #2 ($base/gone.xml): cannot fetch"
check "source list tells the failure" contains "$work/sources.out" "failed "
check "list's head tells the failure" grep -q "^! guide source #2 failed .*404" "$work/list2.out"
run guide source remove 2 >/dev/null 2>&1
run list >"$work/list3.out" 2>&1
check "a removed source is no longer told" [ "$(grep -c '^!' "$work/list3.out")" = 0 ]

check "no sanitizer finding" sanitizer_free "$work"/*.out
report
