// What stays of recordings, on the page: a finished recording deleted with its files (after
// a confirmation), kept forever or for some days; a rule's episodes and days kept; the
// history of what was recorded, failed or deleted, whose entries can be forgotten so that
// rules for new episodes only record them again. Uses app.js's el, api, act, say and T.
"use strict";

const keepsNothing = (recording) => ["scheduled", "running", "cancelled"].includes(recording.state);

// Called by app.js for each recording it lists.
function extendRecording(item, actions, recording) {
  if (recording.plannedWhy) item.append(el("div", { class: "planned-why" }, `${T.plannedWhy}: ${recording.plannedWhy}`));
  if (keepsNothing(recording)) return;
  actions.append(el("button", {
    type: "button", class: "delete",
    onclick: () => act(async () => {
      if (!confirm(T.deleteConfirm)) return;
      const answer = await api("POST", `/api/recordings/${recording.id}/delete`);
      say(answer.left.length ? answer.left.join(" · ") : T.deletedDone, answer.left.length > 0);
      await loadRecordings();
    }),
  }, T.deleteFiles));
  const keep = el("form", { class: "keep" },
    el("label", {}, el("input", { type: "checkbox", name: "forever", checked: recording.keepForever }), ` ${T.keepForever}`),
    el("label", {}, ` ${T.keepDays} `, el("input", { type: "number", name: "days", min: 1, step: 1, value: recording.keepDays ?? "" })),
    el("button", { type: "submit" }, T.change));
  keep.addEventListener("submit", (event) => {
    event.preventDefault();
    act(async () => {
      await api("PATCH", `/api/recordings/${recording.id}/keep`, {
        forever: keep.forever.checked, days: keep.forever.checked || keep.days.value === "" ? undefined : Number(keep.days.value),
      });
      say(T.saved);
      await loadRecordings();
    });
  });
  actions.append(keep);
}

// Called by app.js for each rule it lists: how many episodes and days its recordings are kept.
function ruleKeeping(rule) {
  const form = el("form", { class: "rule-keeping" },
    el("label", {}, `${T.keepEpisodes} `, el("input", { type: "number", name: "keep", min: 0, step: 1, value: rule.keep })),
    el("label", {}, ` ${T.keepDays} `, el("input", { type: "number", name: "keepDays", min: 0, step: 1, value: rule.keepDays })),
    el("span", { class: "meaning" }, ` ${T.zeroKeepsAll} `),
    el("button", { type: "submit" }, T.change));
  form.addEventListener("submit", (event) => {
    event.preventDefault();
    act(async () => {
      await api("PATCH", `/api/rules/${rule.id}`, { keep: Number(form.keep.value), keepDays: Number(form.keepDays.value) });
      say(T.saved);
      await loadRules();
    });
  });
  return form;
}

async function loadHistory() {
  const entries = await api("GET", "/api/history");
  $("#history-list").replaceChildren(...entries.map((entry) => {
    const item = el("li", { "data-entry": entry.id, "data-state": entry.state },
      el("div", {}, el("span", { class: `state ${entry.state}` }, T.states[entry.state] || entry.state), " ",
        el("span", { class: "title" }, entry.title), entry.episode ? ` ${entry.episode}` : "",
        entry.subTitle ? ` · ${entry.subTitle}` : "", ` · ${entry.channel} · ${dateTime(entry.start)}`));
    if (entry.reason) item.append(el("div", { class: "reason" }, `${T.reason}: ${entry.reason}`));
    if (entry.deleted !== null) item.append(el("div", { class: "deleted" }, `${T.deletedAt} ${dateTime(entry.deleted)}: ${entry.deletedWhy}`));
    if (entry.forgotten) item.append(el("div", { class: "forgotten" }, T.forgotten));
    else item.append(el("div", { class: "actions" }, el("button", {
      type: "button", class: "forget",
      onclick: () => act(async () => {
        if (!confirm(T.forgetConfirm)) return;
        await api("POST", `/api/history/${entry.id}/forget`);
        await loadHistory();
      }),
    }, T.forget)));
    return item;
  }));
  if (!entries.length) $("#history-list").append(el("li", {}, T.noHistory));
}

loaders.history = loadHistory;
