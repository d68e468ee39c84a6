// The page of velmora-schedule. Every text from a guide, a channel list or a recording is
// put into the page as text (textContent), never as markup.
"use strict";

// The page's fixed texts, in the language the server chose from the browser's own (GET
// /api/texts, from the scheduler's catalogues). Filled before anything is drawn: await
// textsReady before using T or the formats below.
const T = {};
let LANGUAGE = "en";
const $ = (selector) => document.querySelector(selector);

// An element with attributes and children; strings become text nodes.
function el(tag, attributes = {}, ...children) {
  const node = document.createElement(tag);
  for (const [name, value] of Object.entries(attributes)) {
    if (name === "onclick") node.addEventListener("click", value);
    // Through the style object: the page's policy refuses style attributes in markup.
    else if (name === "style") node.style.cssText = value;
    else if (value !== undefined && value !== null && value !== false) node.setAttribute(name, value === true ? "" : value);
  }
  for (const child of children) if (child !== null && child !== undefined) node.append(child);
  return node;
}

let timeFormat, dayFormat, dateTimeFormat;
const time = (unix) => timeFormat.format(new Date(unix * 1000));
const dateTime = (unix) => dateTimeFormat.format(new Date(unix * 1000));
function size(bytes) {
  if (bytes === null || bytes === undefined) return "";
  const units = ["", "Ki", "Mi", "Gi", "Ti"];
  let value = bytes, unit = 0;
  while (value >= 1024 && unit < units.length - 1) { value /= 1024; unit++; }
  return `${value.toFixed(unit ? 1 : 0)} ${units[unit]}${T.bytes}`;
}

let token = null;

async function loadTexts() {
  const response = await fetch("/api/texts", { credentials: "same-origin" });
  if (!response.ok) throw new Error(`/api/texts: ${response.status}`);
  const answer = await response.json();
  Object.assign(T, answer.texts);
  LANGUAGE = answer.language;
  timeFormat = new Intl.DateTimeFormat(LANGUAGE, { hour: "2-digit", minute: "2-digit" });
  dayFormat = new Intl.DateTimeFormat(LANGUAGE, { weekday: "long", day: "numeric", month: "long" });
  dateTimeFormat = new Intl.DateTimeFormat(LANGUAGE, { weekday: "short", day: "numeric", month: "short", hour: "2-digit", minute: "2-digit" });
}
const textsReady = loadTexts();

function say(text, isError = false) {
  const message = $("#message");
  message.textContent = text;
  message.classList.toggle("error", isError);
  message.hidden = !text;
}

async function api(method, path, body, contentType = "application/json") {
  const headers = {};
  if (method !== "GET") headers["X-Velmora-Token"] = token || "";
  if (body !== undefined) headers["Content-Type"] = contentType;
  const response = await fetch(path, {
    method, headers, credentials: "same-origin",
    body: body === undefined ? undefined : contentType === "application/json" ? JSON.stringify(body) : body,
  });
  const answer = await response.json().catch(() => ({}));
  if (response.status === 401) showLogin();
  // The answer goes with the error: a refusal may offer another way (safeguards.js).
  if (!response.ok) throw Object.assign(new Error(answer.error || `${response.status}`), { answer });
  return answer;
}

async function act(work) {
  try { await work(); } catch (error) { say(error.message, true); }
}

// ---- Tabs
const loaders = { guide: loadGuide, recordings: loadRecordings, rules: loadRules, channels: loadChannels };
let currentTab = "guide";
function showTab(name) {
  currentTab = name;
  for (const tab of document.querySelectorAll("[role=tab]")) tab.setAttribute("aria-selected", tab.dataset.tab === name);
  for (const panel of document.querySelectorAll("[role=tabpanel]")) panel.hidden = panel.id !== name;
  act(loaders[name]);
}

// ---- Guide
let dayStart = new Date();
dayStart.setHours(0, 0, 0, 0);
const unixOf = (date) => Math.floor(date.getTime() / 1000);
const pixelsPerMinute = () => parseFloat(getComputedStyle(document.documentElement).getPropertyValue("--pixels-per-minute")) || 4;

async function loadGuide() {
  const from = unixOf(dayStart);
  const next = new Date(dayStart);
  next.setDate(next.getDate() + 1);
  const guide = await api("GET", `/api/guide?from=${from}&to=${unixOf(next)}`);
  $("#day").textContent = dayFormat.format(dayStart);
  const grid = $("#grid");
  const scale = pixelsPerMinute();
  const x = (unix) => Math.max(0, (unix - from) / 60) * scale;
  const rows = [el("div", { class: "row hours", "aria-hidden": "true" }, el("div", { class: "channel-name" }, ""),
    el("div", { class: "timeline" }, ...Array.from({ length: 24 }, (_, hour) => {
      const at = new Date(dayStart); at.setHours(hour);
      return el("span", { class: "hour", style: `position:absolute;left:${x(unixOf(at))}px` }, time(unixOf(at)));
    })))];
  for (const channel of guide.channels) {
    const line = el("div", { class: "timeline" });
    for (const programme of channel.programmes) {
      const stop = programme.stop ?? programme.start + 1800;
      const button = el("button", {
        type: "button", class: "programme" + (programme.recording ? " planned" : "") + (programme.conflict ? " conflict" : "") +
          (programme.state === "running" ? " running" : ""),
        "data-categories": (programme.categories || []).join("\n"),
        style: `left:${x(programme.start)}px;width:${Math.max(x(Math.min(stop, unixOf(next))) - x(programme.start), 6)}px`,
        "data-programme": programme.id,
      }, programme.title);
      button.title = `${time(programme.start)} ${programme.title}` + (programme.recording ? ` (${T.planned})` : "");
      button.addEventListener("click", () => act(() => openDetails(programme.id)));
      line.append(button);
    }
    rows.push(el("div", { class: "row", "data-channel": channel.id }, channelCell(channel), line));
  }
  // The line at "now" crosses every row.
  if (guide.now >= from && guide.now < unixOf(next))
    for (const row of rows) row.querySelector(".timeline").append(el("div", { class: "now-line", style: `left:${x(guide.now)}px` }));
  grid.replaceChildren(...rows);
  if (!guide.channels.some((channel) => channel.programmes.length)) grid.append(el("p", {}, T.noGuide));
  if (guide.now >= from && guide.now < unixOf(next)) grid.scrollLeft = Math.max(0, x(guide.now) - 60 * scale);
  guideDrawn(guide);
}

let detailsProgramme = null;
async function openDetails(id) {
  const programme = await api("GET", `/api/programmes/${id}`);
  detailsProgramme = programme;
  $("#details-title").textContent = programme.title;
  $("#details-subtitle").textContent = programme.subTitle;
  $("#details-when").textContent = `${programme.channel} · ${dateTime(programme.start)} – ${programme.stop ? time(programme.stop) : "?"}`;
  $("#details-episode").textContent = programme.episode ? `${T.episode} ${programme.episode}` : "";
  $("#details-description").textContent = programme.description;
  const form = $("#record-form");
  form.pre.value = programme.defaults.pre;
  form.post.value = programme.defaults.post;
  form.profile.value = programme.defaults.profile;
  describeAiring(programme);
  $("#details").showModal();
}

async function record(mode) {
  const form = $("#record-form");
  const answer = await api("POST", "/api/recordings", {
    programme: detailsProgramme.id, mode, pre: Number(form.pre.value), post: Number(form.post.value), profile: form.profile.value,
  });
  $("#details").close();
  say(`${T.recorded}: ${detailsProgramme.title}` + (answer.conflicts.length ? ` — ${T.givesWay}` : ""), answer.conflicts.length > 0);
  await loadGuide();
}

async function search(text) {
  const list = $("#search-results");
  if (!text.trim()) { list.hidden = true; return; }
  const found = await api("GET", `/api/search?q=${encodeURIComponent(text)}`);
  list.replaceChildren(...found.map((programme) => el("li", {},
    el("button", { type: "button", onclick: () => act(() => openDetails(programme.id)) }, programme.title),
    ` ${programme.subTitle ? programme.subTitle + " · " : ""}${programme.channel} · ${dateTime(programme.start)}`)));
  if (!found.length) list.append(el("li", {}, T.noResult));
  list.hidden = false;
}

// ---- Recordings
const plotWidth = 320, plotHeight = 90;
function sizePlot(samples) {
  const svg = document.createElementNS("http://www.w3.org/2000/svg", "svg");
  svg.setAttribute("class", "plot");
  svg.setAttribute("viewBox", `0 0 ${plotWidth} ${plotHeight}`);
  svg.setAttribute("preserveAspectRatio", "none");
  svg.setAttribute("role", "img");
  if (samples.length) {
    const t0 = samples[0][0], t1 = Math.max(samples[samples.length - 1][0], t0 + 1);
    const top = Math.max(...samples.map((sample) => sample[1]), 1);
    const line = document.createElementNS("http://www.w3.org/2000/svg", "polyline");
    line.setAttribute("points", samples.map(([when, bytes]) =>
      `${((when - t0) / (t1 - t0) * plotWidth).toFixed(1)},${(plotHeight - bytes / top * (plotHeight - 4)).toFixed(1)}`).join(" "));
    svg.append(line);
    svg.setAttribute("data-points", samples.length);
  }
  return svg;
}

const twoDigits = (number) => String(number).padStart(2, "0");
const clockOf = (unix) => { const at = new Date(unix * 1000); return `${twoDigits(at.getHours())}:${twoDigits(at.getMinutes())}`; };

function recordingItem(recording, now) {
  const state = recording.conflict && recording.state === "scheduled" ? "conflict" : recording.state;
  const item = el("li", { "data-recording": recording.id, "data-state": state },
    el("div", {}, el("span", { class: `state ${state}` }, T.states[state] || state), " ",
      el("span", { class: "title" }, recording.title), recording.episode ? ` ${recording.episode}` : "", ` · ${recording.channel} · ${dateTime(recording.start)} – ${time(recording.stop)}`),
  );
  if (recording.conflict) item.append(el("div", { class: "warning" }, T.givesWay));
  // A finished recording's outcome is the line list shows (the note is part of it), then its reason.
  const finished = !["scheduled", "running"].includes(recording.state);
  if (finished && recording.outcome) item.append(el("div", { class: "outcome" }, recording.outcome));
  else if (recording.note) item.append(el("div", { class: "note" }, recording.note));
  if (recording.reason) item.append(el("div", { class: "reason" }, `${T.reason}: ${recording.reason}`));
  if (recording.spaceWarning) item.append(el("div", { class: "warning space" }, `${T.lowSpace}: ${recording.spaceWarning}`));
  if (recording.afterRecorded) item.append(el("div", { class: "after" }, `${T.afterRecorded}: ${recording.afterRecorded}`));
  const facts = [];
  if (recording.size !== null) facts.push(size(recording.size));
  if (recording.restarts) facts.push(`${recording.restarts} ${T.restarts}`);
  if (recording.state === "running") {
    const begin = recording.start - recording.pre * 60, end = recording.stop + recording.post * 60;
    item.append(el("progress", { max: end - begin, value: Math.min(Math.max(now - begin, 0), end - begin) }));
    const samples = recording.samples || [];
    if (samples.length >= 2) {
      const [t0, b0] = samples[samples.length - 2], [t1, b1] = samples[samples.length - 1];
      facts.push(`${T.rate} ${size((b1 - b0) / Math.max(t1 - t0, 1))}/s`);
    }
    item.append(sizePlot(samples));
  }
  if (facts.length) item.append(el("div", { class: "facts" }, facts.join(" · ")));
  const actions = el("div", { class: "actions" });
  if (recording.hasFile) {
    const address = `/api/recordings/${recording.id}/file`;
    actions.append(el("a", { href: address, download: recording.file }, T.download));
    actions.append(el("button", { type: "button", class: "play", onclick: () => playRecording(recording) }, T.play));
  }
  // A running recording has begun: its end moves, its start cannot.
  const running = recording.state === "running";
  if (recording.state === "scheduled" || running) {
    const change = el("form", { class: "change" },
      running ? null : el("label", {}, `${T.pre} `, el("input", { type: "number", name: "pre", min: 0, value: recording.pre })),
      el("label", {}, ` ${T.post} `, el("input", { type: "number", name: "post", min: 0, value: recording.post })),
      el("label", {}, ` ${T.stopAt} `, el("input", { type: "time", name: "stop", value: clockOf(recording.stop) })),
      el("button", { type: "submit" }, T.change));
    change.addEventListener("submit", (event) => {
      event.preventDefault();
      act(async () => {
        await api("PATCH", `/api/recordings/${recording.id}`, {
          pre: running ? undefined : Number(change.pre.value), post: Number(change.post.value),
          // A stop left as shown keeps its seconds; a time typed is read by the server as add
          // reads it (its first coming after the start), which refuses a time summer time
          // makes ambiguous and a window of more than 12 hours without a date.
          stop: change.stop.value === clockOf(recording.stop) ? undefined : change.stop.value,
        });
        await loadRecordings();
      });
    });
    actions.append(change);
  }
  // "Stop now" ends a running recording and keeps it; "Remove" takes an entry off.
  actions.append(running ? el("button", {
    type: "button", class: "stop",
    onclick: () => act(async () => {
      if (!confirm(T.stopConfirm)) return;
      await api("POST", `/api/recordings/${recording.id}/stop`);
      await loadRecordings();
    }),
  }, T.stopNow) : el("button", {
    type: "button", class: "remove",
    onclick: () => act(async () => {
      if (!confirm(T.removeConfirm)) return;
      await api("DELETE", `/api/recordings/${recording.id}`);
      await loadRecordings();
    }),
  }, T.remove));
  extendRecording(item, actions, recording);
  item.append(actions);
  return item;
}

// The finished recordings come a page at a time, latest first, more on demand; the
// refresh asks only for those to come, those running and those ended since its last answer.
const listed = { since: null, more: null };
const isFinished = (recording) => !["scheduled", "running"].includes(recording.state);

function showPendingAndTrouble(answer) {
  // The runner's last database error, as list shows it at its head, until it gets past it.
  $("#database-trouble").textContent = answer.databaseTrouble || "";
  $("#database-trouble").hidden = !answer.databaseTrouble;
  const inState = (state) => answer.recordings.filter((recording) => recording.state === state).map((recording) => recordingItem(recording, answer.now));
  $("#to-come").replaceChildren(...inState("scheduled"));
  $("#running").replaceChildren(...inState("running"));
  listed.since = answer.now;
}

function showMoreButton(more) {
  listed.more = more;
  $("#more-finished").hidden = !more;
}

async function loadRecordings() {
  const answer = await api("GET", "/api/recordings");
  showPendingAndTrouble(answer);
  $("#finished").replaceChildren(...answer.recordings.filter(isFinished).map((recording) => recordingItem(recording, answer.now)));
  showMoreButton(answer.more);
  await loadSpace();
}

async function refreshRecordings() {
  if (listed.since === null) return loadRecordings();
  const answer = await api("GET", `/api/recordings?since=${listed.since}`);
  showPendingAndTrouble(answer);
  const ended = answer.recordings.filter(isFinished).reverse();
  for (const recording of ended) $(`#finished [data-recording="${recording.id}"]`)?.remove();
  $("#finished").prepend(...ended.map((recording) => recordingItem(recording, answer.now)));
  await loadSpace();
}

async function loadMoreFinished() {
  const answer = await api("GET", `/api/recordings?beforeStart=${listed.more.start}&beforeId=${listed.more.id}`);
  $("#finished").append(...answer.recordings.map((recording) => recordingItem(recording, answer.now)));
  showMoreButton(answer.more);
}

async function loadSpace() {
  const space = await api("GET", "/api/space");
  const line = $("#space");
  line.textContent = space.free === null ? "" : `${size(space.free)} ${T.free} ${space.folder}` + (space.low ? ` — ${T.lowSpace}` : "");
  line.classList.toggle("low", space.low);
}

// ---- Rules
// A rule's padding, profile and "new episodes only", for it and its recordings to come.
function ruleChange(rule) {
  const form = el("form", { class: "rule-change" },
    el("label", {}, `${T.pre} `, el("input", { type: "number", name: "pre", min: 0, step: 1, required: true, value: rule.pre })),
    el("label", {}, `${T.post} `, el("input", { type: "number", name: "post", min: 0, step: 1, required: true, value: rule.post })),
    el("label", {}, `${T.profile} `, el("input", { type: "text", name: "profile", value: rule.profile })),
    el("label", {}, el("input", { type: "checkbox", name: "newOnly", checked: rule.newOnly }), ` ${T.newOnly}`),
    el("button", { type: "submit" }, T.change));
  form.addEventListener("submit", (event) => {
    event.preventDefault();
    act(async () => {
      const answer = await api("PATCH", `/api/rules/${rule.id}`, {
        pre: Number(form.pre.value), post: Number(form.post.value), profile: form.profile.value, newOnly: form.newOnly.checked,
      });
      say(answer.profileKnown ? T.saved : `${T.saved} — ${T.unknownProfile}`, !answer.profileKnown);
      await loadRules();
    });
  });
  return form;
}

async function loadRules() {
  const rules = await api("GET", "/api/rules");
  $("#rule-list").replaceChildren(...rules.map((rule) => el("li", { "data-rule": rule.id },
    el("div", { class: "title" }, rule.title),
    el("div", { class: "summary" }, `${rule.channel ?? T.everyChannel} · ${T.pre} ${rule.pre} · ${T.post} ${rule.post}` + (rule.profile ? ` · ${rule.profile}` : "") + (rule.newOnly ? ` · ${T.newOnly}` : "")),
    el("div", {}, `${T.nextAirings}: ` + (rule.next.length ? rule.next.map((a) => `${a.channel} ${dateTime(a.start)}`).join(", ") : T.none)),
    ruleChange(rule),
    ruleKeeping(rule),
    el("div", { class: "actions" }, el("button", {
      type: "button", class: "remove", onclick: () => act(async () => { await api("DELETE", `/api/rules/${rule.id}`); await loadRules(); }),
    }, T.remove)))));
}

// ---- Channels and settings
async function loadChannels() {
  const { channels, unlinkedGuideChannels, guideChannels } = await api("GET", "/api/channels");
  $("#channel-table tbody").replaceChildren(...channels.map((channel) =>
    el("tr", { "data-channel": channel.id }, el("td", {}, channel.name), el("td", {}, channel.group), linkCell(channel, guideChannels))));
  $("#unlinked").replaceChildren(...unlinkedGuideChannels.map((guide) => el("li", {}, `${guide.guideId} (${guide.name})`)));
  const settings = await api("GET", "/api/settings");
  const form = $("#settings");
  const fields = [];
  for (const setting of settings) {
    const id = `setting-${setting.name}`;
    fields.push(el("label", { for: id }, setting.name),
      el("input", { id, name: setting.name, value: setting.value, placeholder: setting.default, readonly: setting.ownerOnly }),
      el("span", { class: "meaning" }, setting.meaning));
  }
  fields.push(el("button", { type: "submit" }, T.save));
  form.replaceChildren(...fields);
  await loadSources();
}

// The sources imported each day, with their last success and last failure.
async function loadSources() {
  const sources = await api("GET", "/api/sources");
  $("#source-list").replaceChildren(...sources.map((source) => el("li", { "data-source": source.id },
    el("div", {}, el("span", { class: "state" }, T.kinds[source.kind] || source.kind), " ", source.location),
    el("div", {}, source.lastSuccess === null ? T.notImported : `${T.lastImported} ${dateTime(source.lastSuccess)}`),
    source.lastFailure && el("div", { class: "warning" }, `${T.failed} ${dateTime(source.lastFailure.at)}: ${source.lastFailure.error}`),
    el("div", { class: "actions" }, el("button", {
      type: "button", class: "remove", onclick: () => act(async () => { await api("DELETE", `/api/sources/${source.id}`); await loadSources(); }),
    }, T.remove)))));
  if (!sources.length) $("#source-list").append(el("li", {}, T.noSource));
}

async function saveSettings(event) {
  event.preventDefault();
  const values = {};
  // Those set only with velmora-schedule config are shown, never sent.
  for (const input of event.target.querySelectorAll("input:not([readonly])")) values[input.name] = input.value;
  await api("PATCH", "/api/settings", values);
  say(T.saved);
}

async function importAddress(event) {
  event.preventDefault();
  const form = event.target;
  const answer = await api("POST", form.kind.value === "guide" ? "/api/guide" : "/api/channels",
    { address: form.address.value, keep: form.keep.checked });
  say(answer.message);
  form.reset();
  await loadChannels();
}

async function upload(event, path) {
  event.preventDefault();
  const file = event.target.file.files[0];
  if (!file) return;
  const answer = await api("POST", path, file, "application/octet-stream");
  say(answer.message);
  event.target.reset();
  await loadChannels();
}

// ---- Session
let passwordRequired = true;

// Without a password only the address serve printed opens a session: its token is readable
// by the owner alone.
function showLogin() {
  $("main").hidden = true;
  $("#log-out").hidden = true;
  $("#login").hidden = !passwordRequired;
  if (!passwordRequired) say(T.openAddress, true);
}

function showPage() {
  $("#login").hidden = true; $("main").hidden = false; $("#log-out").hidden = false;
}

// The token of the address is traded for the session's cookie, then taken out of the address
// bar and the history.
async function logInWithAddressToken() {
  const addressToken = new URLSearchParams(location.search).get("token");
  if (!addressToken) return;
  history.replaceState(null, "", location.pathname + location.hash);
  await api("POST", "/api/login", { token: addressToken }).catch((error) => say(error.message, true));
}

async function logOut() {
  await api("POST", "/api/logout");
  token = null;
  showLogin();
}

async function start() {
  await textsReady;
  document.documentElement.lang = LANGUAGE;
  for (const node of document.querySelectorAll("[data-text]")) node.textContent = T[node.dataset.text];
  for (const node of document.querySelectorAll("[data-placeholder]")) node.placeholder = T[node.dataset.placeholder];
  for (const tab of document.querySelectorAll("[role=tab]")) tab.addEventListener("click", () => showTab(tab.dataset.tab));
  $("#previous-day").addEventListener("click", () => { dayStart.setDate(dayStart.getDate() - 1); act(loadGuide); });
  $("#next-day").addEventListener("click", () => { dayStart.setDate(dayStart.getDate() + 1); act(loadGuide); });
  $("#more-finished").addEventListener("click", () => act(loadMoreFinished));
  $("#search").addEventListener("submit", (event) => { event.preventDefault(); act(() => search(event.target.q.value)); });
  $("#record-once").addEventListener("click", () => act(() => record("once")));
  $("#record-every").addEventListener("click", () => act(() => record("every")));
  $("#record-new").addEventListener("click", () => act(() => record("new")));
  $("#settings").addEventListener("submit", (event) => act(() => saveSettings(event)));
  $("#import-channels").addEventListener("submit", (event) => act(() => upload(event, "/api/channels")));
  $("#import-guide").addEventListener("submit", (event) => act(() => upload(event, "/api/guide")));
  $("#import-address").addEventListener("submit", (event) => act(() => importAddress(event)));
  $("#login").addEventListener("submit", (event) => {
    event.preventDefault();
    act(async () => {
      const answer = await api("POST", "/api/login", { password: event.target.password.value });
      token = answer.token;
      say("");
      showPage();
      showTab(currentTab);
    });
  });
  $("#log-out").addEventListener("click", () => act(logOut));
  await logInWithAddressToken();
  const session = await api("GET", "/api/session");
  token = session.token;
  passwordRequired = session.passwordRequired;
  if (!session.loggedIn) return showLogin();
  showPage();
  showTab(location.hash === "#recordings" ? "recordings" : "guide");
  // The running recordings' progress and plots follow without a reload.
  // A list being edited is left as it is until the edit ends.
  setInterval(() => {
    const editing = document.activeElement && document.activeElement.closest("#recordings form");
    if (currentTab === "recordings" && !document.hidden && !editing) act(refreshRecordings);
  }, 3000);
}

start().catch((error) => say(error.message, true));
