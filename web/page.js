// The page around the game: the canvas at the screen's pixel density, the loading bar, tap to
// start (which also lets the browser play sound), the back gesture, installing and offline play.
"use strict";
(function () {
  const canvas = document.getElementById("canvas");
  const start = document.getElementById("start");
  const fill = document.getElementById("fill");
  const status = document.getElementById("status");
  const params = new URLSearchParams(location.search);
  // More pixels than this cost a phone's GPU far more than they show; ?ratio=R lowers (or raises)
  // the cap for a slow device.
  const kMaxPixelRatio = Math.min(Math.max(Number(params.get("ratio")) || 2, 0.25), 4);
  let loaded = false, started = false;

  function fit() {
    const ratio = Math.min(window.devicePixelRatio || 1, kMaxPixelRatio);
    canvas.width = Math.max(1, Math.round(canvas.clientWidth * ratio));
    canvas.height = Math.max(1, Math.round(canvas.clientHeight * ratio));
  }
  window.addEventListener("resize", fit);
  fit();

  // A script from this site only, by its path: ?script=tests/web/level1.script
  function scriptPath() {
    const s = params.get("script");
    if (!s) return null;
    const url = new URL(s, location.href);
    if (url.origin !== location.origin) throw new Error("script " + s + ": only this site's scripts run");
    return url.href;
  }

  async function begin() {
    if (!loaded || started) return;
    started = true;
    try {
      // Browsers keep sound off until a tap; this is that tap.
      const Ctx = window.AudioContext || window.webkitAudioContext;
      if (Ctx && !window.sdAudioContext) window.sdAudioContext = new Ctx();
      if (window.sdAudioContext) window.sdAudioContext.resume();
    } catch (e) { console.warn("no sound: " + e); }
    const args = [];
    try {
      const script = scriptPath();
      if (script) {
        const response = await fetch(script, {cache: "no-store"});
        if (!response.ok) throw new Error("script " + script + ": " + response.status);
        Module.FS.writeFile("/script.txt", await response.text());
        args.push("--script", "/script.txt");
      }
    } catch (e) {
      status.textContent = String(e.message || e);
      console.warn(String(e.message || e));
      started = false;
      return;
    }
    if (params.get("seed")) args.push("--seed", params.get("seed"));
    if (params.get("scene")) args.push("--scene", params.get("scene"));
    start.classList.add("hidden");
    canvas.focus();
    // The back gesture steps back through this entry, which is pushed again each time.
    history.pushState({game: true}, "");
    Module.callMain(args);
  }
  // The finger's lift starts the game; the mouse events the browser would make up from it after
  // the start screen has gone would land on the game as a click.
  start.addEventListener("touchend", (e) => { e.preventDefault(); begin(); });
  start.addEventListener("click", begin);
  window.addEventListener("keydown", (e) => { if (!started && (e.key === "Enter" || e.key === " ")) begin(); });
  window.addEventListener("popstate", () => {
    if (!started) return;
    Module._sd_back();
    history.pushState({game: true}, "");
  });
  document.addEventListener("contextmenu", (e) => e.preventDefault());

  window.Module = {
    canvas: canvas,
    setStatus: function (text) {
      const m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || "");
      if (m) fill.style.width = (100 * Number(m[1]) / Number(m[2])).toFixed(1) + "%";
    },
    onRuntimeInitialized: function () {
      loaded = true;
      fill.style.width = "100%";
      status.textContent = "Tap to play";
      window.dispatchEvent(new Event("steeldune-ready"));
    },
    onGameEvent: function (what, code) {
      window.dispatchEvent(new CustomEvent("steeldune-" + what, {detail: code}));
      if (what === "quit" || what === "failed") {
        const ended = document.getElementById("ended");
        if (what === "failed") document.getElementById("endtext").textContent = "The game could not start. Tap to try again.";
        ended.classList.remove("hidden");
        ended.addEventListener("pointerup", () => location.reload());
      }
    },
  };

  if ("serviceWorker" in navigator && window.isSecureContext) {
    navigator.serviceWorker.register("sw.js").catch((e) => console.warn("offline play is off: " + e));
  }
})();
