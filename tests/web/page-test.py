#!/usr/bin/python3
"""The page of velmora-schedule in Debian's Chromium (headless, through chromedriver),
against the real server, runner and recorder on a loopback broadcast: a channel list
and a guide imported through the page, the guide also from a loopback HTTP address and
kept as a daily source, a rule's padding changed, a title searched and recorded, the recording
watched while it runs (its plot grows) until it is done, its file played through the
server, a conflict shown, a running recording stopped and kept, the finished recordings a
page at a time, a hostile guide shown as text, a change from another site refused, and a
start on an address others reach refused without a password.

Usage: page-test.py VELMORA_SCHEDULE VELMORA_RECORDER [--screenshots FOLDER]
Prints "N passed, N failed" and fails when any case fails."""
import argparse
import datetime
import functools
import http.server
import json
import os
import signal
import socket
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time
import traceback
import urllib.error
import urllib.request
from pathlib import Path

from selenium import webdriver
from selenium.common.exceptions import NoAlertPresentException, StaleElementReferenceException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

ROOT = Path(__file__).resolve().parents[2]
HOSTILE = ['<script>window.hacked = 1</script>', '"onmouseover="window.hacked=2" x="',
           '</td><img src=x onerror="window.hacked=3">']

arguments = argparse.ArgumentParser()
arguments.add_argument("schedule")
arguments.add_argument("recorder")
arguments.add_argument("--screenshots")
options = arguments.parse_args()

work = Path(tempfile.mkdtemp(prefix="velmora-page-"))
# The browser, the server and this test agree on a local time that is not UTC (a named
# zone: Chromium reads no POSIX rule in TZ).
os.environ["TZ"] = "Europe/Paris"
time.tzset()
environment = dict(os.environ, XDG_DATA_HOME=str(work / "data"),
                   XDG_CONFIG_HOME=str(work / "config"), XDG_VIDEOS_DIR=str(work / "videos"),
                   VELMORA_RECORDER=options.recorder)
(work / "config/velmora").mkdir(parents=True)
(work / "config/velmora/profils.xml").write_bytes((ROOT / "samples/Programmations/profils.xml").read_bytes())
database = work / "schedule.db"
processes = []
results = {"passed": 0, "failed": 0}


def start(command, **kwargs):
    process = subprocess.Popen(command, env=environment, **kwargs)
    processes.append(process)
    return process


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def wait_for(condition, seconds, what):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.2)
    raise AssertionError(f"waited {seconds} s for {what}")


def case(name):
    def run(body):
        try:
            body()
            results["passed"] += 1
            print(f"ok   {name}")
        except Exception:
            results["failed"] += 1
            print(f"FAIL {name}")
            traceback.print_exc(file=sys.stdout)
    return run


def xmltv(unix):
    return datetime.datetime.fromtimestamp(unix, datetime.timezone.utc).strftime("%Y%m%d%H%M%S +0000")


# The broadcast, the channel list and a guide whose first programme starts in a few seconds.
subprocess.run([ROOT / "tools/make-broadcast", work / "broadcast.ts", "10"], check=True)
broadcast = start([ROOT / "tools/serve-broadcast", work / "broadcast.ts", "--seconds", "10"],
                  stdout=open(work / "broadcast.port", "w"))
broadcast_port = wait_for(lambda: (work / "broadcast.port").read_text().strip(), 10, "the broadcast")
(work / "channels.m3u").write_text(f"""#EXTM3U
#EXTINF:-1 tvg-id="loop-a.test",Loop A
http://127.0.0.1:{broadcast_port}/live.ts
#EXTINF:-1 tvg-id="loop-b.test",Loop B
http://127.0.0.1:{broadcast_port}/live.ts
""", encoding="utf-8")
now = int(time.time())
soon, later = now + 40, now + 7200
programmes = [("loop-a.test", soon, soon + 16, "Journal télévisé", "Édition du soir"),
              ("loop-a.test", later, later + 1800, "Match de nuit", ""),
              ("loop-b.test", later, later + 1800, "Film de nuit", ""),
              ("loop-a.test", later + 3600, later + 5400, "Magazine des régions", "")]
programmes += [("loop-b.test", now + 600 + 600 * i, now + 1200 + 600 * i, title, "") for i, title in enumerate(HOSTILE)]


def escaped(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;").replace('"', "&quot;")


(work / "guide.xml").write_text('<?xml version="1.0" encoding="UTF-8"?>\n<tv>\n'
                                '<channel id="loop-a.test"><display-name>A</display-name></channel>\n'
                                '<channel id="loop-b.test"><display-name>B</display-name></channel>\n' +
                                "".join(f'<programme start="{xmltv(begin)}" stop="{xmltv(end)}" channel="{channel}">'
                                        f'<title>{escaped(title)}</title><sub-title>{escaped(sub)}</sub-title>'
                                        f'<desc>{escaped(title)}</desc></programme>\n'
                                        for channel, begin, end, title, sub in programmes) + "</tv>\n",
                                encoding="utf-8")

class QuietFiles(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *arguments):
        pass


# The test's files over HTTP on a loopback port, as a guide published on the web.
files = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(QuietFiles, directory=str(work)))
threading.Thread(target=files.serve_forever, daemon=True).start()
guide_address = f"http://127.0.0.1:{files.server_address[1]}/guide.xml"

port = free_port()
server = start([options.schedule, "--db", str(database), "serve", "--listen", f"127.0.0.1:{port}"],
               stdout=open(work / "serve.out", "w"), stderr=subprocess.STDOUT)
page = f"http://127.0.0.1:{port}/"
wait_for(lambda: "the page is at" in (work / "serve.out").read_text(), 20, "the server")
# Without a password, only the address with its token opens a session: serve prints it to a
# terminal, and serve --url to its owner.
owner_address = subprocess.run([options.schedule, "--db", str(database), "serve", "--url"], env=environment,
                               capture_output=True, text=True, timeout=30, check=True).stdout.strip()
assert owner_address.startswith(page + "?token="), owner_address


def browser(language):
    chrome = webdriver.ChromeOptions()
    for flag in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                 "--window-size=1280,900", f"--lang={language}"):
        chrome.add_argument(flag)
    chrome.add_experimental_option("prefs", {"intl.accept_languages": language})
    chrome.binary_location = "/usr/bin/chromium"
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=chrome)


driver = browser("en-US")
# The lists are drawn again every few seconds: an element found may be replaced before it is read.
wait = WebDriverWait(driver, 20, ignored_exceptions=[StaleElementReferenceException])


def find(selector):
    return driver.find_element(By.CSS_SELECTOR, selector)


def tab(name):
    find(f'[data-tab="{name}"]').click()


def message(part):
    """The page's message once it holds `part`."""
    return wait.until(lambda _: find("#message").text if part in find("#message").text else None)


def recordings():
    """The recordings the page lists: id, state, text and the number of points of the plot.
    Read in one go, as the list is drawn again every few seconds."""
    return driver.execute_script("""return [...document.querySelectorAll("li[data-recording]")].map((li) => ({
        id: li.dataset.recording, state: li.dataset.state, text: li.innerText,
        points: Number(li.querySelector("svg.plot")?.dataset.points || 0)}));""")


def recording(state_wanted, seconds, number=None):
    return wait_for(lambda: next((r for r in recordings() if r["state"] == state_wanted
                                  and (number is None or r["id"] == number)), None),
                    seconds, f"a recording {state_wanted}")


def go_to_day_of(unix):
    """The guide of the local day that holds `unix`, from today's."""
    driver.get(page)
    wait.until(lambda _: find("#day").text)
    days = (datetime.date.fromtimestamp(unix) - datetime.date.today()).days
    for _ in range(days):
        shown = find("#day").text
        find("#next-day").click()
        wait.until(lambda _: find("#day").text != shown)


def open_programme(title, unix):
    go_to_day_of(unix)
    button = wait.until(lambda _: next((b for b in driver.find_elements(By.CSS_SELECTOR, ".programme") if b.text == title), None))
    driver.execute_script("arguments[0].scrollIntoView({inline: 'center'})", button)
    button.click()
    wait.until(lambda _: find("#details").get_attribute("open") is not None)


def send(method, path, body=None, headers=None):
    request = urllib.request.Request(page + path.lstrip("/"), method=method, headers=headers or {},
                                     data=None if body is None else json.dumps(body).encode())
    with urllib.request.urlopen(request, timeout=10) as answer:
        return answer


def open_session():
    """The cookie of a session opened with the token of the address serve printed."""
    token = owner_address.split("?token=")[1]
    cookie = send("POST", "/api/login", {"token": token}, {"Content-Type": "application/json"}).headers["Set-Cookie"]
    return cookie.split(";")[0]


session_cookie = []


def api(method, path, body=None, headers=None):
    """The API as the owner's script calls it, with a session of its own."""
    if not session_cookie:
        session_cookie.append(open_session())
    headers = {"Cookie": session_cookie[0], **(headers or {})}
    request = urllib.request.Request(page + path.lstrip("/"), method=method, headers=headers,
                                     data=None if body is None else json.dumps(body).encode())
    try:
        with urllib.request.urlopen(request, timeout=10) as answer:
            return answer.status, json.loads(answer.read() or b"{}")
    except urllib.error.HTTPError as error:
        return error.code, json.loads(error.read() or b"{}")


recording_id = []


@case("the address serve printed opens the page, and its token leaves the address bar")
def owner_opens():
    driver.get(page)
    message("velmora-schedule serve --url")
    assert not find("main").is_displayed() and not find("#login").is_displayed()
    driver.get(owner_address)
    wait.until(lambda _: find("main").is_displayed())
    assert "token" not in driver.current_url, driver.current_url
    assert driver.execute_script("return document.cookie") == "", "the session cookie is out of the scripts' reach"
    printed = (work / "serve.out").read_text()
    assert "token" not in printed and "serve --url prints the address to open" in printed, printed


@case("a channel list and a guide are imported through the page")
def imports():
    driver.get(page)
    tab("channels")
    find("#import-channels input[type=file]").send_keys(str(work / "channels.m3u"))
    find("#import-channels button").click()
    assert "2 added" in message("from the list sent")
    wait.until(lambda _: len(driver.find_elements(By.CSS_SELECTOR, "#channel-table tbody tr")) == 2)
    find("#import-guide input[type=file]").send_keys(str(work / "guide.xml"))
    find("#import-guide button").click()
    message("2 linked")


@case("a guide is imported from an address, kept as a source and listed with its last import")
def import_address():
    tab("channels")
    form = find("#import-address")
    form.find_element(By.NAME, "address").send_keys(guide_address)
    form.find_element(By.CSS_SELECTOR, 'select[name=kind] option[value="guide"]').click()
    form.find_element(By.NAME, "keep").send_keys(" ")  # the keyboard ticks it
    driver.execute_script('document.querySelector("#message").textContent = ""')
    form.find_element(By.CSS_SELECTOR, "button[type=submit]").click()
    message("2 linked")
    source = wait.until(lambda _: next((li for li in driver.find_elements(By.CSS_SELECTOR, "#source-list li[data-source]")
                                        if guide_address in li.text), None))
    assert "Guide" in source.text and "last imported" in source.text, source.text
    sources = api("GET", "/api/sources")[1]
    assert [(s["kind"], s["location"]) for s in sources] == [("guide", guide_address)], sources


@case("a search ignores accents and case, and Record plans the programme")
def search_and_record():
    tab("guide")
    field = find("#search input")
    field.send_keys("JOURNAL TELEVISE")
    find("#search button").click()
    result = wait.until(lambda _: next(iter(driver.find_elements(By.CSS_SELECTOR, "#search-results button")), None))
    assert result.text == "Journal télévisé", result.text
    result.click()
    wait.until(lambda _: find("#details").get_attribute("open") is not None)
    assert find("#details-subtitle").text == "Édition du soir"
    assert find("#record-form input[name=profile]").get_attribute("value") == "Copie TS"
    find("#record-once").click()
    message("Planned: Journal télévisé")
    go_to_day_of(soon)
    planned = wait.until(lambda _: driver.find_elements(By.CSS_SELECTOR, ".programme.planned"))
    assert [button.text for button in planned] == ["Journal télévisé"]
    if options.screenshots:
        driver.save_screenshot(str(Path(options.screenshots) / "page-guide.png"))
    tab("recordings")
    # Planned, or already under way when a loaded machine took its 40 s to get here.
    planned = wait_for(lambda: next((r for r in api("GET", "/api/recordings")[1]["recordings"]
                                     if r["title"] == "Journal télévisé" and r["state"] in ("scheduled", "running")), None),
                       10, "the recording planned")
    recording_id.append(str(planned["id"]))


@case("a hostile guide is shown as text")
def hostile():
    go_to_day_of(now + 600)
    field = find("#search input")
    field.send_keys("window.hacked")
    find("#search button").click()
    titles = wait.until(lambda _: [b.text for b in driver.find_elements(By.CSS_SELECTOR, "#search-results button")])
    assert titles == HOSTILE, titles
    in_grid = [b.text for b in driver.find_elements(By.CSS_SELECTOR, ".programme") if b.text in HOSTILE]
    assert in_grid, "none of the hostile titles in the guide's grid"
    driver.find_elements(By.CSS_SELECTOR, "#search-results button")[2].click()
    wait.until(lambda _: find("#details").get_attribute("open") is not None)
    assert find("#details-title").text == HOSTILE[2]
    assert find("#details-description").text == HOSTILE[2]
    find("#record-form button[type=submit]").click()
    assert driver.execute_script("return window.hacked") is None
    assert not driver.find_elements(By.CSS_SELECTOR, "#grid img, #details img, #search-results img, main script")


@case("the running recording shows its progress, and its plot grows without a reload")
def running():
    tab("recordings")
    first = recording("running", 90, recording_id[0])
    wait_for(lambda: (recording("running", 10, recording_id[0])["points"] or 0) > max(first["points"], 1), 20,
             "the plot to grow")
    item = f'li[data-recording="{recording_id[0]}"]'
    assert driver.find_elements(By.CSS_SELECTOR, f"{item} progress")
    if options.screenshots:
        driver.save_screenshot(str(Path(options.screenshots) / "page-recordings.png"))


@case("a running recording's end moves later from the page, and its recorder is told")
def moved_end():
    form = f'li[data-recording="{recording_id[0]}"] form.change'
    assert not driver.find_elements(By.CSS_SELECTOR, f"{form} input[name=pre]"), "its start has passed"
    driver.execute_script("""const form = document.querySelector(arguments[0]);
        form.post.value = "1"; form.post.focus();""", form)
    find(f"{form} button").click()
    wait_for(lambda: next((r for r in api("GET", "/api/recordings")[1]["recordings"]
                           if r["id"] == int(recording_id[0]) and r["post"] == 1), None), 10, "the new end")
    wait_for(lambda: "moved the end of" in (work / "serve.out").read_text(), 10, "the runner to tell the recorder")


@case("the finished recording is done with its size, and its file plays through the server")
def finished():
    # The broadcast's 16 s and the minute added after it.
    done = recording("done", 120, recording_id[0])
    ended = next(r for r in api("GET", "/api/recordings")[1]["recordings"] if r["id"] == int(recording_id[0]))
    assert "1m" in ended["note"], ended["note"]
    assert "MiB" in done["text"] or "KiB" in done["text"], done["text"]
    address = f"{page}api/recordings/{recording_id[0]}/file"
    first = driver.execute_async_script("""
        const done = arguments[arguments.length - 1];
        fetch(arguments[0], {headers: {Range: "bytes=0-187999"}}).then(async (r) =>
            done([r.status, (await r.arrayBuffer()).byteLength, r.headers.get("Content-Range")]));""", address)
    assert first[0] == 206 and first[1] == 188000 and first[2].startswith("bytes 0-187999/"), first
    # A player outside the browser carries the session too.
    session = ["-headers", f"Cookie: {session_cookie[0]}\r\n"]
    decoded = subprocess.run(["ffmpeg", "-v", "error", "-t", "3", *session, "-i", address, "-f", "null", "-"],
                             capture_output=True, text=True, timeout=60)
    assert decoded.returncode == 0, decoded.stderr
    probe = subprocess.run(["ffprobe", "-v", "error", "-show_entries", "format=format_name", "-of", "csv=p=0",
                            *session, address], capture_output=True, text=True, timeout=60)
    assert "mpegts" in probe.stdout, probe.stdout + probe.stderr


def download_start(number):
    """(status, first bytes) of a recording's download, as a player outside the browser asks for it."""
    request = urllib.request.Request(f"{page}api/recordings/{number}/file",
                                     headers={"Cookie": session_cookie[0], "Range": "bytes=0-15"})
    try:
        with urllib.request.urlopen(request, timeout=10) as answer:
            return answer.status, answer.read()
    except urllib.error.HTTPError as error:
        return error.code, error.read()


@case("a file moved over the recording's since it was recorded is not served, even one of the owner's")
def replaced_file():
    with sqlite3.connect(database) as connection:
        file = Path(connection.execute("SELECT file FROM recordings WHERE id = ?", (recording_id[0],)).fetchone()[0])
    aside = file.with_name("aside.ts")
    os.rename(file, aside)
    other = file.with_name("other.ts")
    other.write_bytes(b"the owner's other file")
    os.rename(other, file)
    status, body = download_start(recording_id[0])
    assert status == 410 and b"other file" not in body, (status, body)
    os.rename(aside, file)
    status, body = download_start(recording_id[0])
    assert status == 206 and body.startswith(b"G"), (status, body)


def listed(number):
    """The lines `list` shows under a recording: its outcome, reason and warnings."""
    lines = subprocess.run([options.schedule, "--db", str(database), "list"], env=environment, capture_output=True,
                           text=True, check=True).stdout.splitlines()
    head = next(i for i, line in enumerate(lines) if line.split()[:1] == [str(number)])
    block = []
    for line in lines[head + 1:]:
        if not line.startswith("    "):
            break
        block.append(line.strip())
    return block


@case("a finished recording shows its outcome, reason and warnings as list does")
def outcome():
    # A source that does not answer: the recorder records nothing, and says why.
    (work / "silent.m3u").write_text(f"#EXTM3U\n#EXTINF:-1,Loop muet\nhttp://127.0.0.1:{free_port()}/live.ts\n")
    for command in (["channels", "import", str(work / "silent.m3u")],
                    ["add", "--channel", "Loop muet", "--start", "now", "--duration", "5s", "--title", "Sans source"]):
        subprocess.run([options.schedule, "--db", str(database), *command], env=environment, check=True,
                       capture_output=True)
    silent = next(r["id"] for r in api("GET", "/api/recordings")[1]["recordings"] if r["title"] == "Sans source")
    tab("recordings")
    failed = recording("failed", 90, str(silent))
    lines = listed(silent)
    reason = next(line for line in lines if line.startswith("reason: "))
    assert reason[len("reason: "):] in failed["text"] and "reason: " in failed["text"], (lines, failed["text"])
    outcome_line = next(line for line in lines if line.startswith("exit "))
    assert outcome_line in failed["text"], (lines, failed["text"])
    done = recording("done", 10, recording_id[0])
    done_line = next(line for line in listed(recording_id[0]) if line.startswith("exit "))
    assert "recorded of" in done_line and done_line in done["text"], (done_line, done["text"])


@case("the runner's last database error is shown above the recordings until it gets past it")
def database_trouble():
    trouble = Path(str(database) + ".trouble")  # kept by the runner beside the database
    trouble.write_text(f"{int(time.time())}\ndatabase is locked\n")
    try:
        tab("recordings")
        shown = wait.until(lambda _: find("#database-trouble").text if find("#database-trouble").is_displayed() else None)
        assert "could not use the database" in shown and "database is locked" in shown, shown
    finally:
        trouble.unlink()
    wait.until(lambda _: not find("#database-trouble").is_displayed())


@case("two recordings beyond the tuners' number: the one that gives way is shown")
def conflict():
    tab("channels")
    field = wait.until(lambda _: find("#setting-max-parallel"))
    field.clear()
    field.send_keys("1")
    find("#settings button[type=submit]").click()
    message("Saved")
    tab("guide")
    for title in ("Match de nuit", "Film de nuit"):
        open_programme(title, later)
        find("#record-once").click()
        message(title)
    conflicting = wait.until(lambda _: driver.find_elements(By.CSS_SELECTOR, ".programme.conflict"))
    # The later order gives way; which of the two is the stores' rule, the page shows it.
    assert "Film de nuit" in [button.text for button in conflicting], [b.text for b in conflicting]
    tab("recordings")
    recording("conflict", 10)
    items = [r["text"] for r in recordings() if r["state"] == "conflict"]
    assert any("Film de nuit" in text and "gives way" in text for text in items), items


@case("a recording to come gets new padding and a new stop time from the page")
def change():
    film = next(r for r in recordings() if "Film de nuit" in r["text"])
    form = f'li[data-recording="{film["id"]}"] form.change'
    new_stop = time.strftime("%H:%M", time.localtime(later + 3600))
    driver.execute_script("""const form = document.querySelector(arguments[0]);
        form.pre.value = "3"; form.stop.value = arguments[1]; form.pre.focus();""", form, new_stop)
    find(f"{form} button").click()
    changed = wait_for(lambda: next((r for r in api("GET", "/api/recordings")[1]["recordings"]
                                     if str(r["id"]) == film["id"] and r["pre"] == 3), None), 10, "the change")
    expected = (later + 3600) // 60 * 60  # the minute typed
    assert changed["stop"] == expected, (changed["stop"], expected)


@case("Stop now ends a running recording after its own question, and keeps it with its file")
def stop_now():
    film = next(r for r in recordings() if "Film de nuit" in r["text"])
    token = api("GET", "/api/session")[1]["token"]
    # Padding before that reaches back to now: its window opens and the runner starts it.
    status, _ = api("PATCH", f"/api/recordings/{film['id']}", {"pre": (later - now) // 60 + 2},
                    headers={"Origin": page.rstrip("/"), "X-Velmora-Token": token, "Content-Type": "application/json"})
    assert status == 200, status
    recording("running", 30, film["id"])
    wait_for(lambda: next((r for r in api("GET", "/api/recordings")[1]["recordings"]
                           if str(r["id"]) == film["id"] and (r["size"] or 0) > 0), None), 30, "a file to keep")
    find(f'li[data-recording="{film["id"]}"] button.stop').click()
    question = wait.until(lambda _: driver.switch_to.alert)
    assert question.text == "Stop this recording now? What it recorded is kept.", question.text
    question.accept()
    recording("partial", 30, film["id"])
    kept = next(r for r in api("GET", "/api/recordings")[1]["recordings"] if str(r["id"]) == film["id"])
    assert kept["reason"] == "stopped by you", kept
    assert driver.find_elements(By.CSS_SELECTOR, f'li[data-recording="{film["id"]}"] a[download]'), "its file"


@case("a rule's padding is changed from the page, and its recording to come follows")
def rule_padding():
    open_programme("Magazine des régions", later + 3600)
    find("#record-every").click()
    message("Magazine des régions")
    tab("rules")
    rule = wait.until(lambda _: find("#rule-list li[data-rule]"))
    field = rule.find_element(By.CSS_SELECTOR, "form.rule-change input[name=pre]")
    field.clear()
    field.send_keys("7")
    rule.find_element(By.CSS_SELECTOR, "form.rule-change button[type=submit]").click()
    message("Saved")
    # Read in one go: the list is drawn again after the change.
    wait.until(lambda _: "Minutes before 7" in driver.execute_script(
        'return document.querySelector("#rule-list li[data-rule] .summary")?.innerText || ""'))
    magazine = [r for r in api("GET", "/api/recordings")[1]["recordings"] if r["title"] == "Magazine des régions"]
    assert [r["pre"] for r in magazine] == [7], magazine


@case("a change from another site is refused, even with the page's token")
def other_origin():
    token = api("GET", "/api/session")[1]["token"]
    before = api("GET", "/api/recordings")[1]["recordings"]
    status, answer = api("DELETE", f"/api/recordings/{recording_id[0]}",
                         headers={"Origin": "http://evil.example", "X-Velmora-Token": token})
    assert status == 403 and "another site" in answer["error"], (status, answer)
    status, _ = api("DELETE", f"/api/recordings/{recording_id[0]}", headers={"Origin": page.rstrip("/")})
    assert status == 403
    assert api("GET", "/api/recordings")[1]["recordings"] == before


@case("Log out ends the session: the page then asks for the address serve printed")
def log_out():
    driver.get(page)
    find("#log-out").click()
    message("velmora-schedule serve --url")
    assert not find("main").is_displayed()
    driver.get(page)
    message("velmora-schedule serve --url")
    driver.get(owner_address)
    wait.until(lambda _: find("main").is_displayed())


@case("the finished recordings come a page at a time, latest first, and More shows the next")
def more_finished():
    finished_before = sum(1 for r in api("GET", "/api/recordings")[1]["recordings"]
                          if r["state"] not in ("scheduled", "running"))
    earliest = int(time.time()) - 400 * 86400
    with sqlite3.connect(database) as db:
        db.executemany("INSERT INTO recordings(channel_id, title, start, stop, file, state) VALUES(1, ?, ?, ?, ?, 'done')",
                       [(f"Archive {n}", earliest + n * 3600, earliest + n * 3600 + 600, str(work / f"archive-{n}.ts"))
                        for n in range(70)])
    tab("guide")
    tab("recordings")
    shown = lambda: driver.execute_script('return [...document.querySelectorAll("#finished li")].map((li) => li.innerText)')
    first = wait_for(lambda: shown() if len(shown()) == 50 else None, 20, "a first page of 50 finished recordings")
    assert all("Archive" not in text for text in first[:finished_before]), first[:finished_before]
    assert find("#more-finished").is_displayed()
    find("#more-finished").click()
    everything = wait_for(lambda: shown() if len(shown()) == finished_before + 70 else None, 20, "every finished recording")
    archives = [text.split("Archive ")[1].split()[0] for text in everything if "Archive " in text]
    assert archives == [str(n) for n in range(69, -1, -1)], archives
    assert not find("#more-finished").is_displayed()


# ---- Deleting and the history
def file_status(number):
    """The status of a recording's file as the page serves it; its first byte only."""
    request = urllib.request.Request(f"{page}api/recordings/{number}/file",
                                     headers={"Cookie": session_cookie[0], "Range": "bytes=0-0"})
    try:
        with urllib.request.urlopen(request, timeout=10) as answer:
            return answer.status
    except urllib.error.HTTPError as error:
        return error.code


def click_delete(number):
    """Clicks a recording's Delete; found again should the list be drawn again meanwhile."""
    wait.until(lambda _: find(f'li[data-recording="{number}"] button.delete').click() or True)


@case("Delete asks first, then takes a finished recording's file and entry; History keeps it, Forget marks it")
def delete_and_history():
    tab("guide")
    tab("recordings")
    film = wait_for(lambda: next((r for r in recordings() if "Film de nuit" in r["text"] and r["state"] == "partial"), None),
                    20, "the film stopped before")
    assert file_status(film["id"]) == 206, "its file is served before"
    click_delete(film["id"])
    question = wait.until(lambda _: driver.switch_to.alert)
    assert question.text.startswith("Delete this recording and its files?"), question.text
    question.dismiss()
    assert file_status(film["id"]) == 206, "dismissed, nothing is deleted"
    click_delete(film["id"])
    wait.until(lambda _: driver.switch_to.alert).accept()
    message("Deleted")
    wait_for(lambda: all(r["id"] != film["id"] for r in recordings()) or None, 20, "the entry gone from the list")
    assert file_status(film["id"]) == 404, "its file is gone"
    tab("history")
    entry = wait.until(lambda _: next((li for li in driver.find_elements(By.CSS_SELECTOR, "#history-list li[data-entry]")
                                       if "Film de nuit" in li.text), None))
    assert "deleted" in entry.text and "deleted by you" in entry.text, entry.text
    wait.until(lambda _: next(li for li in driver.find_elements(By.CSS_SELECTOR, "#history-list li[data-entry]")
                              if "Film de nuit" in li.text).find_element(By.CSS_SELECTOR, "button.forget").click() or True)
    wait.until(lambda _: driver.switch_to.alert).accept()
    wait.until(lambda _: any("Film de nuit" in li.text and "forgotten" in li.text
                             for li in driver.find_elements(By.CSS_SELECTOR, "#history-list li[data-entry]")))


@case("the page speaks French to a French browser")
def french():
    other = browser("fr-FR")
    try:
        other.get(page)
        WebDriverWait(other, 10).until(lambda d: "Ouvrez l'adresse" in d.find_element(By.CSS_SELECTOR, "#message").text)
        other.get(owner_address)
        WebDriverWait(other, 10).until(lambda d: d.find_element(By.CSS_SELECTOR, '[data-tab="recordings"]').text == "Enregistrements")
        assert other.find_element(By.CSS_SELECTOR, "html").get_attribute("lang") == "fr"
    finally:
        other.quit()


@case("with a password the page asks for it, then works with its session")
def password():
    other_database = str(work / "password.db")
    subprocess.run([options.schedule, "--db", other_database, "passwd"], input="un mot de passe\n", text=True,
                   env=environment, check=True, capture_output=True)
    other_port = free_port()
    other_server = start([options.schedule, "--db", other_database, "serve", "--listen", f"127.0.0.1:{other_port}"],
                         stdout=open(work / "password.out", "w"), stderr=subprocess.STDOUT)
    wait_for(lambda: "the page is at" in (work / "password.out").read_text(), 20, "the server with a password")
    try:
        driver.get(f"http://127.0.0.1:{other_port}/")
        form = wait.until(lambda _: find("#login") if find("#login").is_displayed() else None)
        assert not find("main").is_displayed()
        form.find_element(By.NAME, "password").send_keys("pas le bon")
        form.find_element(By.CSS_SELECTOR, "button").click()
        message("wrong password")
        field = form.find_element(By.NAME, "password")
        field.clear()
        field.send_keys("un mot de passe")
        form.find_element(By.CSS_SELECTOR, "button").click()
        wait.until(lambda _: find("main").is_displayed())
        assert driver.execute_script("return document.cookie") == "", "the session cookie is out of the scripts' reach"
        tab("channels")
        wait.until(lambda _: find("#setting-max-parallel"))
    finally:
        other_server.terminate()
        other_server.wait(timeout=20)


@case("a start on an address others reach is refused without a password")
def open_address():
    refused = subprocess.run([options.schedule, "--db", str(work / "other.db"), "serve", "--listen", f"0.0.0.0:{free_port()}"],
                             env=environment, capture_output=True, text=True, timeout=30)
    assert refused.returncode != 0, refused.stdout
    assert "password" in refused.stderr, refused.stderr


# ---- Every channel in the guide, by number, with logos kept by serve; the grid on a phone;
# a recording by channel and time; a channel linked by hand.
(work / "logo.png").write_bytes(__import__("base64").b64decode(
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg=="))
(work / "logo.svg").write_text('<svg xmlns="http://www.w3.org/2000/svg"><script>window.hacked = 4</script></svg>')
files_address = f"http://127.0.0.1:{files.server_address[1]}"
(work / "numbered.m3u").write_text(f"""#EXTM3U
#EXTINF:-1 tvg-chno="10" tvg-logo="{files_address}/logo.png",Chaîne 10
http://127.0.0.1:{broadcast_port}/live.ts
#EXTINF:-1 tvg-chno="2" tvg-logo="{files_address}/logo.svg",Chaîne 2
http://127.0.0.1:{broadcast_port}/live.ts
#EXTINF:-1,Sans numéro
http://127.0.0.1:{broadcast_port}/live.ts
""", encoding="utf-8")


def guide_rows():
    return driver.execute_script("""return [...document.querySelectorAll("#grid .row[data-channel]")].map((row) => ({
        name: row.querySelector(".channel-label").textContent,
        number: row.querySelector(".channel-number")?.textContent || "",
        logo: row.querySelector(".channel-logo")?.getAttribute("src") || "",
        logoWidth: row.querySelector(".channel-logo")?.naturalWidth || 0,
        programmes: row.querySelectorAll(".programme").length}));""")


def guide_row(name):
    """The guide's rows once the channel `name` has one, and that row."""
    rows = wait.until(lambda _: (lambda found: found if any(r["name"] == name for r in found) else None)(guide_rows()))
    return rows, next(r for r in rows if r["name"] == name)


@case("every channel shows in the guide, numbered ones first by number, then by name")
def all_channels_sorted():
    # A session of this server again: the case with a password opened one of another.
    driver.get(owner_address)
    wait.until(lambda _: find("main").is_displayed())
    tab("channels")
    find("#import-channels input[type=file]").send_keys(str(work / "numbered.m3u"))
    find("#import-channels button").click()
    assert "3 added" in message("from the list sent")
    go_to_day_of(later)
    rows, unlinked = guide_row("Sans numéro")
    assert [(r["number"], r["name"]) for r in rows[:2]] == [("2", "Chaîne 2"), ("10", "Chaîne 10")], rows
    names = [r["name"] for r in rows]
    assert names.index("Loop A") < names.index("Loop B") < names.index("Sans numéro"), names
    assert all(not r["number"] for r in rows[2:]), rows
    assert guide_row("Loop A")[1]["programmes"] > 0 and unlinked["programmes"] == 0, rows


@case("logos are fetched once by serve and served from it; an SVG is refused")
def logos_served():
    def fetched():
        driver.get(page)
        row = guide_row("Chaîne 10")[1]
        return row if row["logoWidth"] > 0 else None
    ten = wait_for(fetched, 30, "the logo of Chaîne 10")
    assert ten["logo"].startswith("/api/logos/"), ten
    assert guide_row("Chaîne 2")[1]["logo"] == "", "the SVG logo is not kept"
    assert not driver.execute_script("return window.hacked"), "no script of a logo ran"
    kept = list((work / "schedule-page/logos").iterdir())
    assert [path.name for path in kept] == [ten["logo"].rsplit("/", 1)[1] + ".logo"], kept
    sources = driver.execute_script("return [...document.images].map((image) => image.src)")
    assert all(source.startswith(page) for source in sources), sources


@case("at 390 px wide the grid keeps a narrow channel column with logo and number, and shows more than an hour")
def narrow_grid():
    driver.set_window_size(390, 844)
    try:
        go_to_day_of(later)
        guide_row("Sans numéro")
        sizes = driver.execute_script("""const cell = document.querySelector("#grid .row[data-channel] .channel-name");
            const grid = document.querySelector("#grid");
            const scale = parseFloat(getComputedStyle(document.documentElement).getPropertyValue("--pixels-per-minute"));
            return {cell: cell.getBoundingClientRect().width, rows: [...document.querySelectorAll("#grid .row[data-channel] .channel-name")]
                      .map((name) => name.getBoundingClientRect().height), minutes: (grid.clientWidth - cell.getBoundingClientRect().width) / scale};""")
        assert sizes["cell"] <= 80, sizes
        # A name wrapped onto a second line would make its row taller than the others.
        assert len(set(sizes["rows"])) == 1 and sizes["rows"][0] <= 44, f"a channel's name keeps to one line: {sizes}"
        assert sizes["minutes"] >= 90, sizes
    finally:
        driver.set_window_size(1280, 900)


@case("a recording by channel, date and time is planned from the page, with the checks of add")
def manual_recording():
    go_to_day_of(now)
    find("#manual summary").click()
    form = find("#manual-form")
    wait.until(lambda _: form.find_elements(By.CSS_SELECTOR, 'select[name=channel] option[value="Sans numéro"]'))
    form.find_element(By.CSS_SELECTOR, 'select[name=channel] option[value="Sans numéro"]').click()
    at = datetime.datetime.fromtimestamp(later + 10800)
    driver.execute_script("arguments[0].date.value = arguments[1]; arguments[0].start.value = arguments[2];",
                          form, at.strftime("%Y-%m-%d"), at.strftime("%H:%M"))
    form.find_element(By.NAME, "duration").send_keys("nothing")
    form.find_element(By.CSS_SELECTOR, "button[type=submit]").click()
    message("expected a span")
    form.find_element(By.NAME, "duration").clear()
    form.find_element(By.NAME, "duration").send_keys("45m")
    form.find_element(By.NAME, "title").send_keys("Concert du soir")
    form.find_element(By.CSS_SELECTOR, "button[type=submit]").click()
    message("Concert du soir")
    planned = [r for r in api("GET", "/api/recordings")[1]["recordings"] if r["title"] == "Concert du soir"]
    assert len(planned) == 1 and planned[0]["channel"] == "Sans numéro", planned
    assert planned[0]["stop"] - planned[0]["start"] == 45 * 60, planned
    assert planned[0]["start"] == (later + 10800) // 60 * 60, planned


@case("a channel is linked to a guide channel on the page, and the link outlives an import")
def link_on_page():
    tab("channels")
    select = wait.until(lambda _: find('select[data-link="Sans numéro"]'))
    select.find_element(By.CSS_SELECTOR, 'option[value="loop-b.test"]').click()
    message("Linked")
    find("#import-channels input[type=file]").send_keys(str(work / "numbered.m3u"))
    find("#import-channels button").click()
    message("from the list sent")
    channels = api("GET", "/api/channels")[1]["channels"]
    assert next(c for c in channels if c["name"] == "Sans numéro")["guideId"] == "loop-b.test", channels
    go_to_day_of(later)
    assert guide_row("Sans numéro")[1]["programmes"] > 0
    unlinked = subprocess.run([options.schedule, "--db", str(database), "channels", "unlink", "Sans numéro"], env=environment,
                              capture_output=True, text=True, timeout=30)
    assert unlinked.returncode == 0 and "no guide channel now" in unlinked.stdout, unlinked
    channels = api("GET", "/api/channels")[1]["channels"]
    assert next(c for c in channels if c["name"] == "Sans numéro")["guideId"] == "", channels


# ---- Playback and live watching: recordings played in the page through serve's players
# (repackaged or transcoded by ffmpeg into HLS for hls.js), one still recording, and a channel
# watched live under max-parallel.
subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=320x240:rate=25", "-f", "lavfi",
                "-i", "sine=frequency=660:sample_rate=48000", "-t", "10", "-c:v", "libx264", "-preset", "ultrafast",
                "-g", "25", "-c:a", "aac", "-ac", "2", "-f", "mpegts", str(work / "h264.ts")], check=True)
h264_broadcast = start([ROOT / "tools/serve-broadcast", work / "h264.ts", "--seconds", "10"],
                       stdout=open(work / "h264.port", "w"))
h264_port = wait_for(lambda: (work / "h264.port").read_text().strip(), 10, "the H.264 broadcast")


def schedule(*command):
    return subprocess.run([options.schedule, "--db", str(database), *command], env=environment, check=True,
                          capture_output=True, text=True).stdout


def codecs_of(number):
    with sqlite3.connect(database) as connection:
        file = connection.execute("SELECT file FROM recordings WHERE id = ?", (number,)).fetchone()[0]
    probe = subprocess.run(["ffprobe", "-v", "error", "-show_entries", "stream=codec_name", "-of", "json", file],
                           capture_output=True, text=True, check=True).stdout
    return [stream["codec_name"] for stream in json.loads(probe)["streams"]]


def playing():
    """The player's video: its time, its error, and what serve said of it."""
    return driver.execute_script("""const video = document.querySelector("#player-video");
        return {time: video.currentTime, error: video.error && video.error.message, name: player.name,
                edge: player.hls && player.hls.liveSyncPosition,
                growing: player.growing, live: player.live, transcoded: player.transcoded,
                message: document.querySelector("#player-message").hidden ? "" : document.querySelector("#player-message").textContent};""")


def plays_for(seconds, wait_seconds=60):
    """Waits until the player's time has advanced `seconds`, without an error."""
    start_time = wait_for(lambda: playing()["name"] and playing(), 30, "the player to start")["time"]

    def advanced():
        now_playing = playing()
        assert not now_playing["error"] and not now_playing["message"], now_playing
        return now_playing["time"] - start_time >= seconds and now_playing
    return wait_for(advanced, wait_seconds, f"the video to play {seconds} s")


def press_play(number):
    """Play of a recording, found and pressed in one go: the list is drawn again every few seconds."""
    tab("recordings")
    wait.until(lambda _: driver.execute_script("""const play = document.querySelector(arguments[0]);
        if (play) play.click();
        return Boolean(play);""", f'li[data-recording="{number}"] button.play'))


played = {}


def close_player():
    if find("#player").is_displayed():
        find("#close-player").click()


@case("a recording still being recorded plays from its start and jumps near live; a live view is refused meanwhile")
def play_growing():
    driver.get(owner_address)
    wait.until(lambda _: find("main").is_displayed())
    (work / "h264.m3u").write_text(f"#EXTM3U\n#EXTINF:-1,Loop H264\nhttp://127.0.0.1:{h264_port}/live.ts\n")
    schedule("channels", "import", str(work / "h264.m3u"))
    schedule("config", "max-parallel", "2")
    for channel, title in (("Loop A", "Direct MPEG-2"), ("Loop H264", "Direct H264")):
        schedule("add", "--channel", channel, "--start", "now", "--duration", "45s", "--title", title,
                 "--profile", "Copie TS")
    listed_now = api("GET", "/api/recordings")[1]["recordings"]
    played.update({r["title"]: str(r["id"]) for r in listed_now if r["title"] in ("Direct MPEG-2", "Direct H264")})
    tab("recordings")
    growing = played["Direct MPEG-2"]
    recording("running", 60, growing)
    recording("running", 60, played["Direct H264"])
    # Both tuners record: a live view is refused, saying why.
    channels = api("GET", "/api/channels")[1]["channels"]
    played["live"] = next(c for c in channels if c["name"] == "Loop B")
    token = api("GET", "/api/session")[1]["token"]
    status, answer = api("POST", f"/api/channels/{played['live']['id']}/live", {},
                         headers={"Origin": page.rstrip("/"), "X-Velmora-Token": token, "Content-Type": "application/json"})
    assert status == 409 and "every tuner is busy" in answer["error"], (status, answer)
    wait_for(lambda: next((r for r in api("GET", "/api/recordings")[1]["recordings"]
                           if str(r["id"]) == growing and (r["size"] or 0) > 1000000), None), 40, "a file of a few seconds")
    press_play(growing)
    state = plays_for(4)
    assert state["growing"] and state["transcoded"], state
    assert find("#to-live").is_displayed()
    # Once live is well ahead of what plays, the button jumps near it.
    ahead = wait_for(lambda: (playing()["edge"] or 0) > playing()["time"] + 6 and playing(), 40, "live to move ahead")
    find("#to-live").click()
    jumped = wait_for(lambda: playing()["time"] > ahead["time"] + 5 and playing(), 20, "the jump near live")
    assert not jumped["error"], jumped


def play_finished(title, codecs):
    """Plays a finished recording of the test from the list: the player's state once it has played
    6 s, and the number of times the list was drawn again meanwhile."""
    close_player()
    tab("recordings")
    number = played[title]
    recording("done", 90, number)
    assert sorted(codecs_of(number)) == sorted(codecs), codecs_of(number)
    refreshes = 'return performance.getEntriesByType("resource").filter((e) => e.name.includes("/api/recordings?since=")).length'
    driver.execute_script("performance.clearResourceTimings()")  # its buffer holds 250 at most
    press_play(number)
    state = plays_for(6)
    return state, driver.execute_script(refreshes)


@case("an H.264 + AAC recording plays repackaged, without encoding again")
def play_h264():
    state, _ = play_finished("Direct H264", ["h264", "aac"])
    assert not state["transcoded"] and not state["growing"], state


@case("H.264 with MP3 sound plays, its video repackaged and its sound encoded again")
def play_mp3():
    mp3 = work / "mp3.ts"
    subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=320x240:rate=25", "-f", "lavfi",
                    "-i", "sine=frequency=440:sample_rate=48000", "-t", "12", "-c:v", "libx264", "-preset", "ultrafast",
                    "-g", "25", "-c:a", "libmp3lame", "-f", "mpegts", str(mp3)], check=True)
    ended = int(time.time()) - 60
    with sqlite3.connect(database) as db:
        played["H.264 MP3"] = str(db.execute("INSERT INTO recordings(channel_id, title, start, stop, file, state) "
                                             "VALUES(1, 'H.264 MP3', ?, ?, ?, 'done')", (ended - 12, ended, str(mp3))).lastrowid)
    # Put in the database behind the page's back: the list is loaded again whole.
    driver.get(page)
    wait.until(lambda _: find("main").is_displayed())
    state, _ = play_finished("H.264 MP3", ["h264", "mp3"])
    assert state["transcoded"], state


@case("an MPEG-2 + MP2 recording of the Copie TS profile plays transcoded, and the player outlives the refreshes")
def play_mpeg2():
    state, refreshes = play_finished("Direct MPEG-2", ["mpeg2video", "mp2"])
    assert state["transcoded"] and not state["growing"], state
    assert refreshes >= 2, "the list was not drawn again while it played"
    # A seek back plays again from there.
    driver.execute_script('document.querySelector("#player-video").currentTime = 1')
    wait_for(lambda: 1 <= playing()["time"] < 5 and not playing()["error"], 20, "the seek")
    plays_for(2)
    assert api("GET", f"/api/players/{state['name']}")[1]["ended"] == "", "the player was ended"


@case("a player's files are only those ffmpeg writes, under a name serve chose, for a session")
def player_files():
    name = playing()["name"]

    def status_of(path, cookie=True):
        headers = {"Cookie": session_cookie[0]} if cookie else {}
        try:
            with urllib.request.urlopen(urllib.request.Request(page + path.lstrip("/"), headers=headers), timeout=10) as answer:
                return answer.status, answer.read()
        except urllib.error.HTTPError as error:
            return error.code, error.read()
    status, playlist = status_of(f"/api/players/{name}/index.m3u8")
    assert status == 200 and b"#EXTM3U" in playlist and b"segment-00000.m4s" in playlist, (status, playlist)
    for path in (f"/api/players/{name}/..%2F..%2Fschedule.db", f"/api/players/{name}/segment-1.m4s",
                 f"/api/players/{name}/index.m3u8.tmp", f"/api/players/{'0' * 32}/index.m3u8"):
        assert status_of(path)[0] == 404, (path, status_of(path))
    assert status_of(f"/api/players/{name}/index.m3u8", cookie=False)[0] == 401


@case("a channel plays live from the guide, and gives way to a recording that becomes due")
def watch_live():
    close_player()
    schedule("config", "max-parallel", "1")
    tab("guide")
    go_to_day_of(int(time.time()))
    button = wait.until(lambda _: find(f'#grid .row[data-channel="{played["live"]["id"]}"] .watch-live'))
    button.click()
    state = plays_for(4)
    assert state["live"] and not state["growing"], state
    # A recording that starts within a few seconds needs the one tuner: the live view ends, saying why.
    schedule("add", "--channel", "Loop A", "--start", "+8s", "--duration", "10s", "--title", "Prioritaire")
    shown = wait_for(lambda: playing()["message"], 30, "the live view to end")
    assert "a scheduled recording needs its tuner" in shown, shown
    tab("recordings")
    due = recording("running", 30)
    assert "Prioritaire" in due["text"], due
# ---- After a recording, and the safeguards
def owner_page(tab_name):
    """The owner's page on this server again (another server's session may have replaced its cookie)."""
    driver.get(owner_address)
    wait.until(lambda _: find("main").is_displayed())
    tab(tab_name)


def question_asked():
    """The page's question (confirm) once it is shown, which may be after an answer of the server."""
    def shown():
        try:
            return driver.switch_to.alert
        except NoAlertPresentException:
            return None
    return wait_for(shown, 20, "the page's question")


@case("a second rule for a title and channel is not made: the page offers to change the first")
def second_rule():
    owner_page("guide")
    open_programme("Magazine des régions", later + 3600)
    find("#record-new").click()
    question = question_asked()
    assert question.text.startswith("A rule already records every airing of “Magazine des régions”"), question.text
    question.accept()
    message("The rule is changed")
    rules = api("GET", "/api/rules")[1]
    assert [(r["title"], r["newOnly"]) for r in rules] == [("Magazine des régions", True)], rules


@case("removing a rule or a source asks first, and a no keeps it")
def removal_asks():
    for tab_name, item, asked, listed in (
            ("rules", "#rule-list li[data-rule]", "Remove this rule and its recordings to come?", "/api/rules"),
            ("channels", "#source-list li[data-source]", "Stop importing this each day?", "/api/sources")):
        owner_page(tab_name)
        wait.until(lambda _: find(item)).find_element(By.CSS_SELECTOR, "button.remove").click()
        question = question_asked()
        assert question.text == asked, question.text
        question.dismiss()
        time.sleep(1)
        assert len(api("GET", listed)[1]) == 1, f"{listed} kept after a no"
        find(item).find_element(By.CSS_SELECTOR, "button.remove").click()
        question_asked().accept()
        wait_for(lambda: api("GET", listed)[1] == [], 10, f"{listed} removed after a yes")


@case("the program run after recordings is shown read-only, and the other settings still save")
def after_recorded_read_only():
    subprocess.run([options.schedule, "--db", str(database), "config", "on-recorded", "/usr/local/bin/after", "--all"],
                   env=environment, check=True, capture_output=True, timeout=30)
    owner_page("channels")
    field = wait.until(lambda _: find("#setting-on-recorded"))
    assert field.get_attribute("readonly") is not None
    assert field.get_attribute("value") == '["/usr/local/bin/after","--all"]', field.get_attribute("value")
    limit = find("#setting-on-recorded-max")
    limit.clear()
    limit.send_keys("120")
    find("#settings button[type=submit]").click()
    message("Saved")
    with sqlite3.connect(database) as db:
        stored = dict(db.execute("SELECT name, value FROM settings WHERE name LIKE 'on-recorded%'").fetchall())
    assert stored == {"on-recorded": '["/usr/local/bin/after","--all"]', "on-recorded-max": "120"}, stored


@case("how the program run after a recording ended is shown with it")
def after_recorded_shown():
    # A finished recording the page shows: the newest by id may be on a later page of the list.
    owner_page("recordings")
    shown = wait_for(lambda: next((r for r in recordings() if r["state"] in ("done", "partial")), None), 20,
                     "a finished recording shown")
    with sqlite3.connect(database) as db:
        db.execute("""UPDATE recordings SET after_outcome = '{"code": "after.exit", "values": {"status": "4"}}'
                      WHERE id = ?""", (int(shown["id"]),))
    owner_page("recordings")
    wait_for(lambda: next((r for r in recordings() if "after: on-recorded ended with exit 4" in r["text"]), None), 20,
             "the program's end shown")


driver.quit()


@case("serve ends with status 0 when it is asked to stop")
def stop():
    server.send_signal(signal.SIGTERM)
    assert server.wait(timeout=20) == 0, (work / "serve.out").read_text()


for process in processes:
    if process.poll() is None:
        process.kill()
print(f"{results['passed']} passed, {results['failed']} failed")
if not os.environ.get("KEEP_WORK"):
    subprocess.run(["rm", "-rf", str(work)])
sys.exit(1 if results["failed"] else 0)
