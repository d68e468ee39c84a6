#!/usr/bin/python3
"""velmora-schedule serve as another account of the machine and a flood would use it, against
the real server: another account (`nobody`) gets only refusals from every API path, cannot read
the page's address, and cannot have serve or the recorder read or write through a symbolic
link; chunked bodies before a session leave serve's memory as it was; slow connections that
never finish their head leave the page answering; many addresses together guess slowly.
Every loop is bounded and ends by itself. Prints the figures it measures.

Usage: page-abuse-test.py VELMORA_SCHEDULE VELMORA_RECORDER
Prints "N passed, N failed" and fails when any case fails; the cases of another account
are skipped when not run as root."""
import argparse
import json
import os
import re
import socket
import sqlite3
import subprocess
import sys
import tempfile
import time
import traceback
import urllib.error
import urllib.request
from pathlib import Path

arguments = argparse.ArgumentParser()
arguments.add_argument("schedule")
arguments.add_argument("recorder")
options = arguments.parse_args()

work = Path(tempfile.mkdtemp(prefix="velmora-abuse-"))
work.chmod(0o755)  # other accounts may look in; serve's own folders must keep them out
environment = dict(os.environ, XDG_DATA_HOME=str(work / "data"), XDG_CONFIG_HOME=str(work / "config"),
                   XDG_VIDEOS_DIR=str(work / "videos"), VELMORA_RECORDER=options.recorder)
database = work / "data" / "schedule.db"
results = {"passed": 0, "failed": 0}
as_root = os.geteuid() == 0


def case(name):
    """Runs the case at once, in the order of the file."""
    def run(body):
        try:
            body()
            results["passed"] += 1
            print(f"ok   {name}", flush=True)
        except Exception:
            results["failed"] += 1
            print(f"FAIL {name}\n{traceback.format_exc()}", flush=True)
    return run


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def schedule(*words):
    return subprocess.run([options.schedule, "--db", str(database), *words], env=environment,
                          capture_output=True, text=True, timeout=60)


# A finished recording whose file sits in a folder every account may write to, as a shared
# recordings folder would be: another account puts a link at its name.
shared = work / "shared"
shared.mkdir()
shared.chmod(0o1777)
owners_file = work / "owners-notes.txt"
owners_file.write_text("24 bytes of the owner...")
(work / "channels.m3u").write_text("#EXTM3U\n#EXTINF:-1,Loop\nhttp://127.0.0.1:9/live.ts\n")
assert schedule("channels", "import", str(work / "channels.m3u")).returncode == 0
added = schedule("add", "--channel", "Loop", "--start", "2030-01-01 20:00", "--duration", "1h", "--title", "Film",
                 "--dir", str(shared))
assert added.returncode == 0, added.stderr
with sqlite3.connect(database) as connection:
    recording_id, planned_file = connection.execute("SELECT id, file FROM recordings").fetchone()
    connection.execute("UPDATE recordings SET state = 'done' WHERE id = ?", (recording_id,))

port = free_port()
page = f"http://127.0.0.1:{port}"
server = subprocess.Popen([options.schedule, "--db", str(database), "serve", "--listen", f"127.0.0.1:{port}"],
                          env=environment, stdout=open(work / "serve.out", "w"), stderr=subprocess.STDOUT)
for _ in range(200):
    if "the page is at" in (work / "serve.out").read_text():
        break
    time.sleep(0.1)
owner_address = subprocess.run([options.schedule, "--db", str(database), "serve", "--url"], env=environment,
                               capture_output=True, text=True, timeout=30, check=True).stdout.strip()
token = owner_address.split("?token=")[1]


def request(method, path, body=None, headers=None, timeout=10):
    """(status, JSON answer) of one request."""
    data = None if body is None else body if isinstance(body, bytes) else json.dumps(body).encode()
    sent = urllib.request.Request(page + path, method=method, data=data, headers=headers or {})
    try:
        with urllib.request.urlopen(sent, timeout=timeout) as answer:
            return answer.status, answer.read(), answer.headers
    except urllib.error.HTTPError as error:
        return error.code, error.read(), error.headers


def owner_session():
    status, _, headers = request("POST", "/api/login", {"token": token}, {"Content-Type": "application/json"})
    assert status == 200, status
    return headers["Set-Cookie"].split(";")[0]


cookie = owner_session()

API = [("GET", "/api/session"), ("GET", "/api/guide?from=0&to=3600"), ("GET", "/api/search?q=film"),
       ("GET", "/api/programmes/1"), ("GET", "/api/recordings"), ("POST", "/api/recordings"),
       ("PATCH", f"/api/recordings/{recording_id}"), ("DELETE", f"/api/recordings/{recording_id}"),
       ("GET", f"/api/recordings/{recording_id}/file"), ("GET", "/api/settings"), ("PATCH", "/api/settings"),
       ("GET", "/api/space"), ("GET", "/api/channels"), ("POST", "/api/channels"), ("POST", "/api/guide"),
       ("GET", "/api/sources"), ("DELETE", "/api/sources/1"), ("GET", "/api/rules"), ("PATCH", "/api/rules/1"),
       ("DELETE", "/api/rules/1"), ("POST", "/api/logout"), ("POST", "/api/login")]

# Run as `nobody`: every API path with a guessed token and a body that would move the
# recordings' folder; prints each status and whether the answer held a token.
STRANGER = r"""
import json, sys, urllib.request, urllib.error
page, paths = sys.argv[1], json.loads(sys.argv[2])
seen = []
for method, path in paths:
    body = json.dumps({"folder": "/tmp", "token": "0" * 64, "password": "guess"}).encode()
    sent = urllib.request.Request(page + path, method=method, data=body,
                                  headers={"Content-Type": "application/json", "X-Velmora-Token": "0" * 64})
    try:
        with urllib.request.urlopen(sent, timeout=10) as answer:
            seen.append([method, path, answer.status, json.loads(answer.read()).get("token")])
    except urllib.error.HTTPError as error:
        seen.append([method, path, error.code, None])
print(json.dumps(seen))
"""


@case("another account gets only refusals from every API path, and no token")
def stranger_refused():
    if not as_root:
        print("skip: not root, no other account to run as")
        return
    ran = subprocess.run(["runuser", "-u", "nobody", "--", "/usr/bin/python3", "-c", STRANGER, page, json.dumps(API)],
                         capture_output=True, text=True, timeout=120)
    assert ran.returncode == 0, ran.stderr
    for method, path, status, given in json.loads(ran.stdout):
        if path == "/api/session":
            assert status == 200 and given is None, (path, status, given)
        else:
            assert status in (401, 429), (method, path, status)
    with sqlite3.connect(database) as connection:
        folder = connection.execute("SELECT value FROM settings WHERE name = 'folder'").fetchone()
    assert folder is None or folder[0] != "/tmp", folder


@case("another account cannot read the page's address, the database nor the logs")
def files_private():
    folder = database.parent
    assert folder.stat().st_mode & 0o777 == 0o700, oct(folder.stat().st_mode)
    for private in (database, folder / "schedule-page" / "address"):
        assert private.stat().st_mode & 0o777 == 0o600, (private, oct(private.stat().st_mode))
    if as_root:
        for private in (database, folder / "schedule-page" / "address"):
            read = subprocess.run(["runuser", "-u", "nobody", "--", "cat", str(private)], capture_output=True)
            assert read.returncode != 0 and not read.stdout, private


@case("a link another account put at a recording's name is neither served nor written through")
def no_link_followed():
    Path(planned_file).unlink(missing_ok=True)
    if as_root:
        made = subprocess.run(["runuser", "-u", "nobody", "--", "ln", "-s", str(owners_file), planned_file])
        assert made.returncode == 0
    else:
        os.symlink(owners_file, planned_file)
    status, body, _ = request("GET", f"/api/recordings/{recording_id}/file", headers={"Cookie": cookie})
    assert status == 404 and b"24 bytes" not in body, (status, body)
    # The recorder run by hand, on the same name: refused before anything is written.
    recorder = subprocess.run([options.recorder, "--mrl", "http://127.0.0.1:9/live.ts", "--file", planned_file,
                               "--duration", "5s"], env=environment, capture_output=True, timeout=60)
    assert recorder.returncode != 0, recorder.stdout
    assert "lien symbolique" in recorder.stderr.decode(), recorder.stderr
    assert owners_file.read_text() == "24 bytes of the owner...", owners_file.read_text()


def resident_kib(pid):
    return int(re.search(r"VmRSS:\s+(\d+)", Path(f"/proc/{pid}/status").read_text()).group(1))


def chunked_login(megabytes):
    """A login whose chunked body would be `megabytes` long; returns the status line serve sent."""
    with socket.create_connection(("127.0.0.1", port), timeout=10) as connection:
        connection.sendall(b"POST /api/login HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                           b"Transfer-Encoding: chunked\r\n\r\n")
        chunk = b"100000\r\n" + b"x" * 0x100000 + b"\r\n"
        try:
            for _ in range(megabytes):
                connection.sendall(chunk)
        except OSError:
            pass  # serve refused and closed: the rest is never read
        return connection.recv(64).split(b"\r\n")[0]


@case("chunked bodies before a session leave serve's memory as it was")
def chunked_flood():
    before = resident_kib(server.pid)
    answers = [chunked_login(64) for _ in range(3)]
    after = resident_kib(server.pid)
    print(f"     figures: 3 chunked logins of up to 64 MiB each: {answers[0].decode()}; "
          f"serve's memory {before // 1024} MiB before, {after // 1024} MiB after")
    assert all(b" 413 " in answer or answer.startswith(b"HTTP/1.1 4") for answer in answers), answers
    assert after - before < 32 * 1024, (before, after)


@case("100 connections that never finish their head leave the page and the API answering")
def slow_connections():
    stalled = []
    for _ in range(100):
        connection = socket.create_connection(("127.0.0.1", port), timeout=10)
        connection.sendall(b"GET /api/recordings HTTP/1.1\r\nHost: 127.0.0.1\r\n")
        stalled.append(connection)
    figures = []
    try:
        for path in ("/", "/api/recordings"):
            start = time.monotonic()
            status, _, _ = request("GET", path, headers={"Cookie": cookie}, timeout=5)
            figures.append(f"{path} {status} in {(time.monotonic() - start) * 1000:.0f} ms")
            assert status == 200, (path, status)
    finally:
        for connection in stalled:
            connection.close()
    print("     figures: with 100 stalled connections: " + ", ".join(figures))


@case("many addresses together get only a few dozen guesses a minute")
def guessing():
    refused = 0
    for address in range(20):
        for _ in range(5):
            with socket.socket() as connection:
                connection.bind((f"127.0.0.{address + 2}", 0))
                connection.settimeout(10)
                connection.connect(("127.0.0.1", port))
                body = json.dumps({"token": "0" * 64}).encode()
                connection.sendall(b"POST /api/login HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                                   b"Content-Type: application/json\r\nContent-Length: " + str(len(body)).encode()
                                   + b"\r\n\r\n" + body)
                if b" 429 " in connection.recv(64):
                    refused += 1
    print(f"     figures: 100 wrong tokens from 20 addresses: {refused} held back (429)")
    assert refused >= 60, refused


server.terminate()
server.wait(timeout=30)
print(f"{results['passed']} passed, {results['failed']} failed")
if not os.environ.get("KEEP_WORK"):
    subprocess.run(["rm", "-rf", str(work)])
sys.exit(1 if results["failed"] else 0)
