// The guide like a TV's: each channel with its number and logo, categories to filter by, a
// zoom, recordings by channel and time, and links of channels to guide channels.
// Loaded after app.js, whose helpers (el, api, act, say, T, loadGuide) it uses.
"use strict";

// The channel's cell of the grid: its number, its logo as serve keeps it, its name.
function channelCell(channel) {
  const cell = el("div", { class: "channel-name", title: channel.name });
  if (channel.number) cell.append(el("span", { class: "channel-number" }, channel.number));
  if (channel.logo) cell.append(el("img", { class: "channel-logo", src: channel.logo, alt: "" }));
  cell.append(el("span", { class: "channel-label" }, channel.name));
  return cell;
}

// The categories of the day's programmes, for the filter; the filter kept across redraws.
function guideDrawn(guide) {
  const select = $("#category-filter");
  const chosen = select.value;
  const categories = new Set();
  for (const channel of guide.channels)
    for (const programme of channel.programmes) for (const category of programme.categories || []) categories.add(category);
  select.replaceChildren(el("option", { value: "" }, T.allCategories),
    ...[...categories].sort((a, b) => a.localeCompare(b)).map((category) => el("option", { value: category }, category)));
  select.value = categories.has(chosen) ? chosen : "";
  applyCategoryFilter();
  fillManualChannels(guide.channels);
}

function applyCategoryFilter() {
  const category = $("#category-filter").value;
  for (const button of document.querySelectorAll("#grid .programme"))
    button.classList.toggle("filtered-out", category !== "" && !button.dataset.categories.split("\n").includes(category));
}

// The zoom: minutes wider or narrower, within bounds that keep the grid readable.
const zoomSteps = [1, 2, 3, 4, 6, 8, 12];
function zoom(direction) {
  const current = pixelsPerMinute();
  const index = zoomSteps.findIndex((step) => step >= current);
  const next = zoomSteps[Math.min(Math.max((index < 0 ? zoomSteps.length - 1 : index) + direction, 0), zoomSteps.length - 1)];
  document.documentElement.style.setProperty("--pixels-per-minute", `${next}px`);
  act(loadGuide);
}

// ---- Recordings by channel and time
function fillManualChannels(channels) {
  const select = $("#manual-form").channel;
  const chosen = select.value;
  select.replaceChildren(...channels.map((channel) =>
    el("option", { value: channel.name }, channel.number ? `${channel.number} · ${channel.name}` : channel.name)));
  if (chosen) select.value = chosen;
  const form = $("#manual-form");
  if (!form.date.value) {
    const today = new Date();
    form.date.value = `${today.getFullYear()}-${twoDigits(today.getMonth() + 1)}-${twoDigits(today.getDate())}`;
  }
}

async function recordByTime(event) {
  event.preventDefault();
  const form = event.target;
  const body = { channel: form.channel.value, date: form.date.value, start: form.start.value, title: form.title.value };
  if (form.stop.value) body.stop = form.stop.value;
  else body.duration = form.duration.value;
  const answer = await api("POST", "/api/recordings", body);
  say([`${T.recorded}: ${form.title.value || form.channel.value}`, ...answer.notes].join(" — ") +
    (answer.conflicts.length ? ` — ${T.givesWay}` : ""), answer.conflicts.length > 0);
  await loadGuide();
}

// ---- Links of channels to guide channels
function linkCell(channel, guideChannels) {
  const select = el("select", { "aria-label": `${T.guideChannel}: ${channel.name}`, "data-link": channel.name },
    el("option", { value: "" }, T.noGuideChannel),
    ...guideChannels.map((guide) => el("option", { value: guide.guideId }, guide.name ? `${guide.guideId} (${guide.name})` : guide.guideId)));
  select.value = channel.guideId;
  select.addEventListener("change", () => act(async () => {
    await api("POST", "/api/channel-links", { channel: channel.name, guideChannel: select.value });
    say(`${T.linked}: ${channel.name} → ${select.value || T.noGuideChannel}`);
    await loadChannels();
  }));
  return el("td", {}, select);
}

$("#category-filter").addEventListener("change", applyCategoryFilter);
$("#zoom-in").addEventListener("click", () => zoom(1));
$("#zoom-out").addEventListener("click", () => zoom(-1));
$("#manual-form").addEventListener("submit", (event) => act(() => recordByTime(event)));

// ---- The programme dialog: what is planned or recorded already, and what applies
function recordingLine(recording) {
  return `${recording.title} · ${recording.channel} · ${dateTime(recording.start)} (${T.states[recording.state] || recording.state})`;
}

function describeAiring(programme) {
  const status = $("#details-status");
  const parts = [];
  if (programme.planned) {
    const done = ["done", "partial"].includes(programme.planned.state);
    parts.push(el("p", { class: "already" }, `${done ? T.alreadyRecorded : T.alreadyPlanned}: ${recordingLine(programme.planned)}`));
  }
  if (programme.givesWay) {
    parts.push(el("p", { class: "warning" }, T.givesWay));
    parts.push(el("p", {}, `${T.givesWayTo}:`), el("ul", { class: "gives-way-to" },
      ...programme.givesWayTo.map((recording) => el("li", {}, recordingLine(recording)))));
    const above = Math.max(0, ...programme.givesWayTo.map((recording) => recording.priority)) + 1;
    parts.push(el("button", { type: "button", id: "raise-priority", onclick: () => act(async () => {
      await api("POST", `/api/recordings/${programme.planned.id}/priority`, { priority: above });
      await openDetails(programme.id);
      await loadGuide();
    }) }, `${T.setPriority} (${above})`));
  }
  if (programme.sameTitle.length)
    parts.push(el("p", {}, `${T.sameTitle}:`), el("ul", {}, ...programme.sameTitle.map((recording) => el("li", {}, recordingLine(recording)))));
  if (programme.otherAirings.length)
    parts.push(el("p", {}, `${T.otherAirings}:`), el("ul", { class: "other-airings" }, ...programme.otherAirings.map((airing) =>
      el("li", {}, el("button", { type: "button", onclick: () => act(() => openDetails(airing.id)) },
        `${airing.channel} · ${dateTime(airing.start)}`)))));
  status.replaceChildren(...parts);
  // Recording this airing again applies only when it is not planned already.
  $("#record-once").hidden = Boolean(programme.planned);
}
