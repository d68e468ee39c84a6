// The page's player: a recording, finished or still recording, or a channel watched live,
// prepared by serve as HLS and played by hls.js. It lives outside the lists the page draws
// again every few seconds, so that their refresh never takes it away.
"use strict";

const player = { name: null, hls: null, growing: false, live: false, transcoded: false };

function showPlayerMessage(text, isError = false) {
  const message = $("#player-message");
  message.textContent = text;
  message.classList.toggle("error", isError);
  message.hidden = !text;
}

function stopPlayback() {
  if (player.hls) player.hls.destroy();
  const video = $("#player-video");
  video.removeAttribute("src");
  video.load();
  const name = player.name;
  Object.assign(player, { name: null, hls: null, growing: false, live: false, transcoded: false });
  return name;
}

async function closePlayer() {
  const name = stopPlayback();
  $("#player").hidden = true;
  if (name) await api("DELETE", `/api/players/${name}`).catch((error) => say(error.message, true));
}

// A recording's player that serve ended while paused (no one asked it for anything for a
// while) starts again where it was, once it had played on since it was opened; a live view
// ended for a recording says why.
async function explainEnd(opened, details) {
  const status = await api("GET", `/api/players/${opened.name}`).catch(() => null);
  const at = $("#player-video").currentTime;
  stopPlayback();
  if (status && status.ended && !opened.live && at > opened.from)
    return openPlayer(opened.path, opened.title, false, at);
  showPlayerMessage(status && status.ended ? status.ended : `${T.playerFailed} (${details})`, true);
}

// Plays what serve answers to POST `path`: a recording from its start (or `from` seconds), a
// live view at its live edge.
async function openPlayer(path, title, live, from = 0) {
  if (typeof Hls === "undefined" || !Hls.isSupported()) throw new Error(T.playerUnsupported);
  await closePlayer();
  const panel = $("#player");
  panel.hidden = false;
  $("#player-title").textContent = title;
  $("#to-live").hidden = true;
  showPlayerMessage(T.playerPreparing);
  let answer;
  try {
    answer = await api("POST", path);
  } catch (error) {
    showPlayerMessage(error.message, true);
    return;
  }
  showPlayerMessage("");
  const hls = new Hls({ enableWorker: false, startPosition: live ? -1 : from, liveSyncDurationCount: 2 });
  Object.assign(player, { name: answer.player, hls, growing: answer.growing, live: answer.live, transcoded: answer.transcoded });
  const opened = { name: answer.player, path, title, live, from };
  hls.on(Hls.Events.ERROR, (_, data) => {
    if (data.fatal && player.hls === hls) explainEnd(opened, data.details);
  });
  const video = $("#player-video");
  hls.loadSource(answer.playlist);
  hls.attachMedia(video);
  $("#to-live").hidden = !answer.growing;
  video.play().catch(() => {});  // without a gesture the browser may wait for the play button
  panel.scrollIntoView({ block: "nearest" });
}

function playRecording(recording) {
  act(() => openPlayer(`/api/recordings/${recording.id}/play`, recording.title, false));
}

function watchLive(channel) {
  act(() => openPlayer(`/api/channels/${channel.id}/live`, `${T.live} · ${channel.name}`, true));
}

// A few seconds behind what is being recorded.
function jumpToLive() {
  const video = $("#player-video");
  const edge = player.hls && player.hls.liveSyncPosition;
  if (edge) video.currentTime = edge;
  else if (video.seekable.length) video.currentTime = Math.max(0, video.seekable.end(video.seekable.length - 1) - 4);
}

// Each channel of the guide gets a button to watch it live, whenever the guide is drawn again.
function addLiveButtons() {
  for (const row of document.querySelectorAll("#grid .row[data-channel]")) {
    const name = row.querySelector(".channel-name");
    if (!name || name.querySelector(".watch-live")) continue;
    const channel = { id: row.dataset.channel, name: name.textContent };
    name.append(el("button", { type: "button", class: "watch-live", title: `${T.watchLive} · ${channel.name}`,
      onclick: () => watchLive(channel) }, T.watchLive));
  }
}

$("#close-player").addEventListener("click", () => act(closePlayer));
$("#to-live").addEventListener("click", jumpToLive);
new MutationObserver(addLiveButtons).observe($("#grid"), { childList: true });
addLiveButtons();
