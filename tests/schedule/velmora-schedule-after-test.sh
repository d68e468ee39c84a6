#!/usr/bin/env bash
# End-to-end tests of what the runner does once a recording has ended, with the real
# recorder on a loopback broadcast: the owner's on-recorded program runs with the
# recording's facts in its environment (never through a shell), its output goes to the
# recording's log and its exit status is kept and listed; one that overruns its time
# limit is killed with what it started; a failed recording and a failed guide source are
# told to the notify-url address (a loopback HTTP server here), in the person's language;
# a second rule for a title and channel is refused until --replace changes the first.
# Prints "N passed, N failed" and fails when any case fails.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../lib/check.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../lib/broadcast.sh"
schedule=$1
recorder=$2
source_dir=${VELMORA_SOURCE:?}
work=$(mktemp -d /tmp/velmora-after-XXXXXX)
export TZ=UTC
export XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config XDG_VIDEOS_DIR=$work/videos
export VELMORA_RECORDER=$recorder

cleanup() {
  stop_servers
  [ -n "${listener:-}" ] && kill "$listener" 2>/dev/null
  [ -n "${KEEP_WORK:-}" ] || rm -rf "$work"
}
trap cleanup EXIT
contains() { grep -qF -- "$2" "$1"; }
query() { sqlite3 -cmd ".timeout 20000" "$1" "$2"; }
xmltv_time() { date -u -d "@$1" +%Y%m%d%H%M%S; }
new_db() {  # new_db NAME: a database with the loopback channels and a dead one
  "$schedule" --db "$work/$1.db" channels import "$work/channels.m3u" >/dev/null 2>&1
  echo "$work/$1.db"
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
http://127.0.0.1:9/nothing.ts
M3U

# The loopback server notifications go to: each body it is posted, one a line.
python3 -u - "$work/notified" >"$work/listener.port" <<'PY' &
import http.server, sys
class Take(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        body = self.rfile.read(int(self.headers["Content-Length"]))
        with open(sys.argv[1], "ab") as kept:
            kept.write(self.headers.get("Content-Type", "").encode() + b" " + body + b"\n")
        self.send_response(200)
        self.end_headers()
    def log_message(self, *arguments):
        pass
server = http.server.HTTPServer(("127.0.0.1", 0), Take)
print(server.server_address[1])
server.serve_forever()
PY
listener=$!
for _ in $(seq 1 100); do [ -s "$work/listener.port" ] && break; sleep 0.1; done
listener_port=$(cat "$work/listener.port")

# The program run after each recording: its arguments and the facts it was given, then a
# line on its output and an exit status of its own.
cat >"$work/hook" <<'SH'
#!/bin/sh
out=$1
shift
for argument in "$@"; do echo "arg=$argument"; done >"$out"
env | grep '^VELMORA_' | sort >>"$out"
echo "said by the hook"
exit 3
SH
# One that overruns: it waits on a child of its own, which must go with it.
cat >"$work/slow-hook" <<'SH'
#!/bin/sh
sleep 47 &
wait
echo finished >"$1"
SH
chmod +x "$work/hook" "$work/slow-hook"

# 1. A guide airing recorded whole, with the hook set: its facts, arguments kept apart.
hook_facts() {
  local db now
  db=$(new_db facts)
  "$schedule" --db "$db" config on-recorded "$work/hook" "$work/facts.env" "two words" '$HOME;' --flag >"$work/facts.config" 2>&1
  # A loaded machine may take seconds for each command before the runner starts.
  now=$(date +%s)
  cat >"$work/facts.xml" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<tv><channel id="loop-a.test"><display-name>Loop A</display-name></channel>
<programme start="$(xmltv_time $((now + 10))) +0000" stop="$(xmltv_time $((now + 30))) +0000" channel="loop-a.test">
<title>Karambolage</title><sub-title>Le "pain" &amp; \$HOME</sub-title><episode-num system="xmltv_ns">0.1.</episode-num></programme>
</tv>
XML
  "$schedule" --db "$db" guide import "$work/facts.xml" >/dev/null 2>&1
  "$schedule" --db "$db" add --guide Karambolage --profile "Copie TS" --dir "$work/facts" >/dev/null 2>&1
  # Run once the airing has begun; a variable of the runner's own by a fact's name is
  # replaced, not passed on.
  while [ "$(date +%s)" -lt $((now + 10)) ]; do sleep 0.2; done
  VELMORA_TITLE=stale "$schedule" --db "$db" run --once >"$work/facts.run" 2>&1
  "$schedule" --db "$db" list >"$work/facts.list" 2>&1
  query "$db" "SELECT id || '|' || state || '|' || file || '|' || ifnull(after_exit, 'none') FROM recordings" >"$work/facts.row"
  query "$db" "SELECT log FROM recordings" >"$work/facts.log-path"
}

# 2. A hook that overruns its limit of 2 s is killed, its child too, and said so.
hook_overrun() {
  local db started
  db=$(new_db overrun)
  "$schedule" --db "$db" config on-recorded "$work/slow-hook" "$work/overrun.finished" >/dev/null 2>&1
  "$schedule" --db "$db" config on-recorded-max 2 >/dev/null 2>&1
  "$schedule" --db "$db" add --channel "Loop A" --start now --duration 6s --title slow --profile "Copie TS" \
    --dir "$work/overrun" >/dev/null 2>&1
  started=$(date +%s)
  "$schedule" --db "$db" run --once >"$work/overrun.run" 2>&1
  echo $(($(date +%s) - started)) >"$work/overrun.seconds"
  query "$db" "SELECT ifnull(after_exit, 'none') || '|' || json_extract(after_outcome, '$.code') FROM recordings" \
    >"$work/overrun.row"
  "$schedule" --db "$db" list >"$work/overrun.list" 2>&1
  pgrep -f -- "sleep 47" >"$work/overrun.left"
}

# 3. A recording that fails and a guide source that fails, told to the loopback server,
#    in the words of the person's language; no hook set.
notified() {
  local db
  db=$(new_db notified)
  "$schedule" --db "$db" guide source add "http://127.0.0.1:9/guide.xml" >/dev/null 2>&1
  "$schedule" --db "$db" config notify-url "ftp://127.0.0.1/" >"$work/notified.ftp" 2>&1
  echo $? >"$work/notified.ftp.status"
  "$schedule" --db "$db" config notify-url "http://127.0.0.1:$listener_port/velmora" >/dev/null 2>&1
  "$schedule" --db "$db" add --channel Dead --start now --duration 8s --title "Sans signal" --profile "Copie TS" \
    --dir "$work/notified-files" >/dev/null 2>&1
  LANG=fr_FR.UTF-8 "$schedule" --db "$db" run --once >"$work/notified.run" 2>&1
  query "$db" "SELECT state FROM recordings" >"$work/notified.state"
}

# 4. A second rule for the same title and channel is refused, saying how; --replace
#    gives the first one the new choices.
second_rule() {
  local db now
  db=$(new_db rules)
  now=$(date +%s)
  cat >"$work/rules.xml" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<tv><channel id="loop-a.test"><display-name>Loop A</display-name></channel>
<programme start="$(xmltv_time $((now + 3600))) +0000" stop="$(xmltv_time $((now + 5400))) +0000" channel="loop-a.test"><title>Arte Journal</title></programme>
</tv>
XML
  "$schedule" --db "$db" guide import "$work/rules.xml" >/dev/null 2>&1
  "$schedule" --db "$db" add --guide "Arte Journal" --every --channel "Loop A" >/dev/null 2>&1
  "$schedule" --db "$db" add --guide "arte journal" --every --new-only --channel "Loop A" >"$work/rules.second" 2>&1
  echo $? >"$work/rules.second.status"
  "$schedule" --db "$db" add --guide "Arte Journal" --every --new-only --channel "Loop A" --replace >"$work/rules.replace" 2>&1
  echo $? >"$work/rules.replace.status"
  query "$db" "SELECT group_concat(id || ',' || new_only, ' ') FROM series" >"$work/rules.series"
}

hook_facts
hook_overrun
notified
second_rule

facts_file=$(cut -d'|' -f3 "$work/facts.row")
state=$(cut -d'|' -f2 "$work/facts.row")
check "the hook got its arguments one by one, none read by a shell" \
  [ "$(grep '^arg=' "$work/facts.env" 2>/dev/null | tr '\n' ' ')" = "arg=two words arg=\$HOME; arg=--flag " ]
for fact in "VELMORA_ID=1" "VELMORA_TITLE=Karambolage" "VELMORA_SUBTITLE=Le \"pain\" & \$HOME" "VELMORA_EPISODE=S01E02" \
  "VELMORA_CHANNEL=Loop A" "VELMORA_FILE=$facts_file" "VELMORA_STATE=$state" \
  "VELMORA_START=$(date -u -d "@$(query "$work/facts.db" 'SELECT start FROM recordings')" +%Y-%m-%dT%H:%M:%S+0000)" \
  "VELMORA_STOP=$(date -u -d "@$(query "$work/facts.db" 'SELECT stop FROM recordings')" +%Y-%m-%dT%H:%M:%S+0000)"; do
  check "the hook's environment holds $fact" grep -qxF -- "$fact" "$work/facts.env"
done
check "the runner's own variable of a fact's name is not passed on" eval '! grep -q "^VELMORA_TITLE=stale" "$work/facts.env"'
check "the hook's environment holds the reason, empty or not" grep -q '^VELMORA_REASON=' "$work/facts.env"
check "the recording itself ended" grep -qE '^(done|partial)$' <<<"$state"
check "the hook's exit status is kept with the recording" grep -qE '\|3$' "$work/facts.row"
check "list shows it" contains "$work/facts.list" "after: on-recorded ended with exit 3"
check "the hook's output is in the recording's log" contains "$(cat "$work/facts.log-path")" "said by the hook"
check "the runner said it started and ended" \
  eval 'contains "$work/facts.run" "on-recorded started for #1" && contains "$work/facts.run" "#1: on-recorded ended with exit 3"'

check "the overrunning hook was killed at its limit" grep -qx 'none|after.killed' "$work/overrun.row"
check "list says it was killed, and why" contains "$work/overrun.list" "on-recorded was killed after 2 s"
check "the runner did not wait for it to finish" [ "$(cat "$work/overrun.seconds")" -lt 40 ]
check "what the hook started went with it" [ ! -s "$work/overrun.left" ]
check "the hook never finished" [ ! -e "$work/overrun.finished" ]

check "the recording on a dead channel failed" grep -qx failed "$work/notified.state"
check "the failed recording was told as JSON" \
  grep -q '^application/json.*"event":"recording-failed"' "$work/notified"
check "with its facts and a message in the person's language" \
  python3 - "$work/notified" <<'PY'
import json, sys
told = [json.loads(line.split(" ", 2)[2]) for line in open(sys.argv[1]) if "recording-failed" in line]
assert told and told[0]["title"] == "Sans signal" and told[0]["channel"] == "Dead" and told[0]["id"] == "1", told
assert told[0]["state"] == "failed" and told[0]["message"].startswith("Non enregistré : Sans signal (Dead, "), told
PY
check "the failed guide source was told" \
  python3 - "$work/notified" <<'PY'
import json, sys
told = [json.loads(line.split(" ", 2)[2]) for line in open(sys.argv[1]) if "source-failed" in line]
assert told and told[0]["location"] == "http://127.0.0.1:9/guide.xml" and told[0]["kind"] == "guide", told
assert "127.0.0.1:9/guide.xml" in told[0]["message"] and told[0]["reason"], told
PY
check "a notify-url that is no http(s) address is refused" \
  eval '[ "$(cat "$work/notified.ftp.status")" = 1 ] && contains "$work/notified.ftp" "not an http:// or https:// address"'

check "a second rule for the same title and channel is refused" [ "$(cat "$work/rules.second.status")" = 1 ]
check "saying which rule and how to change it" \
  eval 'contains "$work/rules.second" "rule #1 already records every airing of \"Arte Journal\" on Loop A" &&
        contains "$work/rules.second" "--replace"'
check "--replace changes the first rule, and adds none" \
  eval '[ "$(cat "$work/rules.replace.status")" = 0 ] && [ "$(cat "$work/rules.series")" = "1,1" ]'
check "and says so" contains "$work/rules.replace" "rule #1 now records each new episode"

check "no sanitizer finding" sanitizer_free "$work"/*.run

report
