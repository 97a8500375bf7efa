// The game's page in headless chromium, as a phone held sideways (844x390 CSS pixels at a pixel
// ratio of 3, touch screen): what it printed, and a finger's taps at points of the game's screen.
import {Browser} from "./cdp.mjs";

export const kViewport = {width: 844, height: 390, deviceScaleFactor: 3, mobile: true, screenOrientation: {type: "landscapePrimary", angle: 90}};
const kReference = {width: 1280, height: 720};

export class GamePage {
  static async open(browser, url) {
    const page = new GamePage(browser, await browser.newPage());
    await page.init();
    await page.goto(url);
    return page;
  }

  constructor(browser, session) {
    this.browser = browser;
    this.session = session;
    this.lines = [];     // every console line, in order
    this.errors = [];    // console errors, exceptions and failed loads
    this.cursor = 0;
    browser.on((m) => {
      if (m.sessionId !== session.sessionId) return;
      if (m.method === "Runtime.consoleAPICalled") {
        const text = m.params.args.map((a) => a.value !== undefined ? String(a.value) : a.description || "").join(" ");
        this.lines.push(text);
        if (m.params.type === "error" || m.params.type === "assert") this.errors.push("console.error: " + text);
        if (process.env.STEELDUNE_WEB_VERBOSE) console.log("page: " + text);
      } else if (m.method === "Runtime.exceptionThrown") {
        const d = m.params.exceptionDetails;
        this.errors.push("exception: " + (d.exception && d.exception.description || d.text));
      } else if (m.method === "Log.entryAdded" && m.params.entry.level === "error") {
        this.errors.push("log: " + m.params.entry.text + (m.params.entry.url ? " " + m.params.entry.url : ""));
      }
    });
  }

  send(method, params) { return this.session.send(method, params); }

  async init() {
    await this.send("Runtime.enable");
    await this.send("Log.enable");
    await this.send("Page.enable");
    await this.send("Emulation.setDeviceMetricsOverride", kViewport);
    await this.send("Emulation.setTouchEmulationEnabled", {enabled: true, maxTouchPoints: 5});
  }

  async goto(url) {
    this.url = url;
    await this.send("Page.navigate", {url});
    await this.waitFor(() => this.evaluate("document.readyState === 'complete'"), 20000, "the page to load");
  }

  async reload() {
    this.lines = [];
    this.cursor = 0;
    await this.evaluate("window.sdOldPage = true");
    await this.send("Page.reload", {ignoreCache: false});
    await this.waitFor(() => this.evaluate("!window.sdOldPage && document.readyState === 'complete'"), 20000,
                       "the page to load again");
  }

  async evaluate(expression) {
    const r = await this.send("Runtime.evaluate", {expression, returnByValue: true, awaitPromise: true});
    if (r.exceptionDetails) throw new Error("evaluate " + expression + ": " + (r.exceptionDetails.exception?.description || r.exceptionDetails.text));
    return r.result.value;
  }

  async waitFor(test, timeoutMs, what) {
    const end = Date.now() + timeoutMs;
    for (;;) {
      let ok = false;
      try { ok = await test(); } catch (e) { if (Date.now() > end) throw e; }
      if (ok) return ok;
      if (Date.now() > end) throw new Error("timed out after " + timeoutMs / 1000 + " s waiting for " + what +
                                            "; last lines:\n  " + this.lines.slice(-15).join("\n  "));
      await new Promise((r) => setTimeout(r, 100));
    }
  }

  // Waits for a console line equal to TEXT (or matching a RegExp) after the last one found.
  async line(text, timeoutMs = 30000) {
    const match = (l) => text instanceof RegExp ? text.test(l) : l === text;
    return this.waitFor(() => {
      for (let i = this.cursor; i < this.lines.length; ++i)
        if (match(this.lines[i])) { this.cursor = i + 1; return this.lines[i]; }
      return null;
    }, timeoutMs, "the line " + text);
  }
  seen(text) { return this.lines.slice(this.cursor).some((l) => l === text); }

  // The CSS pixel of a point of the 1280x720 screen, fitted into the page and letterboxed.
  async toPage(x, y) {
    const size = await this.evaluate("[document.getElementById('canvas').clientWidth, document.getElementById('canvas').clientHeight]");
    const scale = Math.min(size[0] / kReference.width, size[1] / kReference.height);
    return {x: (size[0] - kReference.width * scale) / 2 + x * scale, y: (size[1] - kReference.height * scale) / 2 + y * scale};
  }

  // Fingers: each {id, x, y} in reference-screen coordinates.
  async touch(type, fingers) {
    const points = [];
    for (const f of fingers) {
      const p = await this.toPage(f.x, f.y);
      points.push({x: p.x, y: p.y, id: f.id ?? 0, radiusX: 4, radiusY: 4, force: 1});
    }
    await this.send("Input.dispatchTouchEvent", {type, touchPoints: points});
  }
  async tap(x, y) {
    await this.touch("touchStart", [{x, y}]);
    await new Promise((r) => setTimeout(r, 60));
    await this.touch("touchEnd", [{x, y}]);
  }
  // A finger on the page itself (the start screen), in CSS pixels.
  async tapPage(x, y) {
    await this.send("Input.dispatchTouchEvent", {type: "touchStart", touchPoints: [{x, y, id: 0}]});
    await this.send("Input.dispatchTouchEvent", {type: "touchEnd", touchPoints: []});
  }

  // Runs one line of the runner's reading commands (print, expect) against the live game.
  async query(command) {
    return this.evaluate(`Module.ccall("sd_query", "string", ["string"], [${JSON.stringify(command)}])`);
  }
  // Where a finger presses the button at PATH, on the reference screen; fails when none could.
  async locate(path) {
    const out = await this.query("locate " + path);
    const m = /^\[locate\] .* (-?[\d.]+) (-?[\d.]+)$/.exec(out);
    if (!m) throw new Error("no button a finger could press at " + path + ": " + out);
    return {x: Number(m[1]), y: Number(m[2])};
  }
  async tapPath(path) {
    const p = await this.locate(path);
    await this.tap(p.x, p.y);
  }

  async screenshot() {
    const r = await this.send("Page.captureScreenshot", {format: "png"});
    return Buffer.from(r.data, "base64");
  }

  // The start screen's tap, once the game's files are in.
  async start() {
    await this.waitFor(() => this.evaluate("document.getElementById('status').textContent === 'Tap to play'"), 60000,
                       "the start screen's tap");
    await this.tapPage(422, 195);
  }
}

export async function withBrowser(fn) {
  const browser = await Browser.launch();
  try { return await fn(browser); } finally { await browser.close(); }
}
