// The page of velmora-schedule. Every text from a guide, a channel list or a recording is
// put into the page as text (textContent), never as markup.
"use strict";

const TEXTS = {
  en: {
    tabGuide: "Guide", tabRecordings: "Recordings", tabRules: "Rules", tabChannels: "Channels and settings",
    password: "Password", logIn: "Log in", logOut: "Log out",
    openAddress: "Open the address velmora-schedule serve printed (velmora-schedule serve --url prints it again).",
    previousDay: "Previous day", nextDay: "Next day",
    searchPlaceholder: "Title, sub-title, description", search: "Search", toCome: "To come",
    running: "Recording now", finished: "Finished", moreFinished: "More", importTitle: "Import", channelList: "Channel list (M3U)",
    guideFile: "Guide (XMLTV)", import: "Import", settings: "Settings", save: "Save settings", channelsTitle: "Channels",
    channel: "Channel", group: "Group", guideChannel: "Guide channel", unlinked: "Guide channels linked to no channel",
    pre: "Minutes before", post: "Minutes after", profile: "Profile", record: "Record",
    recordEvery: "Record every airing", recordNew: "New episodes only", newOnly: "new episodes only", close: "Close", remove: "Remove", stopNow: "Stop now", change: "Change",
    stopAt: "Stop at", download: "Download", play: "Play", episode: "Episode", noResult: "Nothing found",
    planned: "planned", givesWay: "gives way: more recordings at once than the tuners allow",
    free: "free in", lowSpace: "low free space", reason: "reason", saved: "Saved", recorded: "Planned", nextAirings: "Next airings",
    none: "none in the guide", everyChannel: "every channel", noGuide: "No guide for this day yet: import one under Channels and settings.",
    restarts: "input restarts", rate: "rate", bytes: "B", removeConfirm: "Remove this recording?",
    stopConfirm: "Stop this recording now? What it recorded is kept.",
    address: "Address (http or https)", kind: "Kind", keepDaily: "Import it again each day",
    sourcesTitle: "Imported each day", noSource: "Nothing is imported each day yet.", kinds: { channels: "Channel list", guide: "Guide" },
    lastImported: "last imported", notImported: "not imported yet", failed: "failed", unknownProfile: "the recorder has no such profile: it will use its default",
    states: { scheduled: "to come", running: "recording", done: "done", partial: "partial", failed: "failed",
              missed: "missed", conflict: "conflict", cancelled: "cancelled" },
    // Channels in the guide, manual recordings, links
    allCategories: "All categories", category: "Category", zoomIn: "Zoom in", zoomOut: "Zoom out",
    recordByTime: "Record by channel and time", date: "Date", start: "Start", stop: "Stop", duration: "or duration",
    titleOptional: "Title (optional)", noGuideChannel: "(no guide channel)", linked: "Linked",
    alreadyPlanned: "Already planned", alreadyRecorded: "Already recorded", sameTitle: "This title elsewhere",
    otherAirings: "Other airings", givesWayTo: "Gives way to", priority: "Priority", setPriority: "Change priority",
    // Deleting, keeping and the history
    tabHistory: "History", deleteFiles: "Delete", deleteConfirm: "Delete this recording and its files? The history keeps what was recorded.",
    deletedDone: "Deleted", keepForever: "keep forever", keepDays: "days kept", keepEpisodes: "episodes kept",
    zeroKeepsAll: "(0: all)", plannedWhy: "why", deletedAt: "deleted", forgotten: "forgotten: new episodes only record it again",
    forget: "Forget", forgetConfirm: "Forget this entry? Rules for new episodes only will record it again.",
    noHistory: "No recording has ended yet.",
    // The player
    watchLive: "Live", live: "Live", toLive: "To live", closePlayer: "Close the player",
    playerPreparing: "Preparing the video…", playerFailed: "The video stopped",
    playerUnsupported: "This browser cannot play video here (no Media Source Extensions)",
    // After a recording, and the safeguards
    afterRecorded: "after", removeRuleConfirm: "Remove this rule and its recordings to come?",
    removeSourceConfirm: "Stop importing this each day?",
    ruleThere: (rule, mode) => `A rule already records ${rule.newOnly ? "each new episode" : "every airing"} of “${rule.title}” on this channel.`
      + ` Change it to record ${mode === "new" ? "each new episode only" : "every airing"}?`,
    ruleChanged: "The rule is changed", ruleKept: "The rule is kept as it was",
  },
  fr: {
    tabGuide: "Guide", tabRecordings: "Enregistrements", tabRules: "Règles", tabChannels: "Chaînes et réglages",
    password: "Mot de passe", logIn: "Se connecter", logOut: "Se déconnecter",
    openAddress: "Ouvrez l'adresse que velmora-schedule serve a affichée (velmora-schedule serve --url l'affiche à nouveau).",
    previousDay: "Jour précédent", nextDay: "Jour suivant",
    searchPlaceholder: "Titre, sous-titre, description", search: "Chercher", toCome: "À venir",
    running: "En cours", finished: "Terminés", moreFinished: "Plus", importTitle: "Importer", channelList: "Liste de chaînes (M3U)",
    guideFile: "Guide (XMLTV)", import: "Importer", settings: "Réglages", save: "Enregistrer les réglages",
    channelsTitle: "Chaînes", channel: "Chaîne", group: "Groupe", guideChannel: "Chaîne du guide",
    unlinked: "Chaînes du guide liées à aucune chaîne", pre: "Minutes avant", post: "Minutes après", profile: "Profil",
    record: "Enregistrer", recordEvery: "Enregistrer chaque diffusion", recordNew: "Nouveaux épisodes seulement", newOnly: "nouveaux épisodes seulement", close: "Fermer", remove: "Supprimer",
    stopNow: "Arrêter", change: "Modifier", stopAt: "Fin à", download: "Télécharger", play: "Lire",
    episode: "Épisode", noResult: "Aucun résultat", planned: "prévu",
    givesWay: "cède la place : plus d'enregistrements à la fois que de tuners", free: "libres dans",
    lowSpace: "peu d'espace libre", reason: "raison", saved: "Enregistré", recorded: "Prévu", nextAirings: "Prochaines diffusions",
    none: "aucune dans le guide", everyChannel: "toutes les chaînes",
    noGuide: "Pas encore de guide pour ce jour : importez-en un sous Chaînes et réglages.",
    restarts: "redémarrages de l'entrée", rate: "débit", bytes: "o", removeConfirm: "Supprimer cet enregistrement ?",
    stopConfirm: "Arrêter cet enregistrement maintenant ? Ce qui est enregistré est gardé.",
    address: "Adresse (http ou https)", kind: "Type", keepDaily: "L'importer à nouveau chaque jour",
    sourcesTitle: "Importés chaque jour", noSource: "Rien n'est encore importé chaque jour.", kinds: { channels: "Liste de chaînes", guide: "Guide" },
    lastImported: "dernier import", notImported: "pas encore importé", failed: "échec", unknownProfile: "l'enregistreur n'a pas ce profil : il utilisera celui par défaut",
    states: { scheduled: "à venir", running: "en cours", done: "terminé", partial: "partiel", failed: "échoué",
              missed: "manqué", conflict: "conflit", cancelled: "annulé" },
    // Channels in the guide, manual recordings, links
    allCategories: "Toutes les catégories", category: "Catégorie", zoomIn: "Zoom avant", zoomOut: "Zoom arrière",
    recordByTime: "Enregistrer par chaîne et horaire", date: "Date", start: "Début", stop: "Fin", duration: "ou durée",
    titleOptional: "Titre (facultatif)", noGuideChannel: "(aucune chaîne du guide)", linked: "Liée",
    alreadyPlanned: "Déjà prévu", alreadyRecorded: "Déjà enregistré", sameTitle: "Ce titre ailleurs",
    otherAirings: "Autres diffusions", givesWayTo: "Cède la place à", priority: "Priorité", setPriority: "Changer la priorité",
    // Suppression, conservation et historique
    tabHistory: "Historique", deleteFiles: "Supprimer le fichier",
    deleteConfirm: "Supprimer cet enregistrement et ses fichiers ? L'historique garde ce qui a été enregistré.",
    deletedDone: "Supprimé", keepForever: "garder toujours", keepDays: "jours gardés", keepEpisodes: "épisodes gardés",
    zeroKeepsAll: "(0 : tous)", plannedWhy: "pourquoi", deletedAt: "supprimé le", forgotten: "oublié : les nouveaux épisodes seuls l'enregistrent de nouveau",
    forget: "Oublier", forgetConfirm: "Oublier cette entrée ? Les règles des nouveaux épisodes seuls l'enregistreront de nouveau.",
    noHistory: "Aucun enregistrement n'est encore fini.",
    // Le lecteur
    watchLive: "Direct", live: "Direct", toLive: "Au direct", closePlayer: "Fermer le lecteur",
    playerPreparing: "Préparation de la vidéo…", playerFailed: "La vidéo s'est arrêtée",
    playerUnsupported: "Ce navigateur ne peut pas lire de vidéo ici (pas de Media Source Extensions)",
    // After a recording, and the safeguards
    afterRecorded: "après", removeRuleConfirm: "Supprimer cette règle et ses enregistrements à venir ?",
    removeSourceConfirm: "Ne plus l'importer chaque jour ?",
    ruleThere: (rule, mode) => `Une règle enregistre déjà ${rule.newOnly ? "chaque nouvel épisode" : "chaque diffusion"} de « ${rule.title} » sur cette chaîne.`
      + ` La changer pour enregistrer ${mode === "new" ? "les nouveaux épisodes seulement" : "chaque diffusion"} ?`,
    ruleChanged: "La règle est changée", ruleKept: "La règle reste telle quelle",
  },
};
// The browser's first language that the page speaks, else English.
const LANGUAGE = (navigator.languages || [navigator.language || "en"])
  .map((language) => language.toLowerCase().slice(0, 2)).find((language) => language in TEXTS) || "en";
const T = TEXTS[LANGUAGE];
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

const timeFormat = new Intl.DateTimeFormat(LANGUAGE, { hour: "2-digit", minute: "2-digit" });
const dayFormat = new Intl.DateTimeFormat(LANGUAGE, { weekday: "long", day: "numeric", month: "long" });
const dateTimeFormat = new Intl.DateTimeFormat(LANGUAGE, { weekday: "short", day: "numeric", month: "short", hour: "2-digit", minute: "2-digit" });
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
