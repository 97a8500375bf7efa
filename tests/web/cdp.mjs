// A small DevTools-protocol client for the web build's tests: Debian's chromium, headless, with
// WebGL2 through SwiftShader, driven over --remote-debugging-pipe (no npm packages).
import {spawn} from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";

export function findChromium() {
  for (const p of [process.env.STEELDUNE_CHROMIUM, "/usr/bin/chromium", "/usr/bin/chromium-browser"])
    if (p && fs.existsSync(p)) return p;
  return null;
}

export class Browser {
  static async launch() {
    const binary = findChromium();
    if (!binary) throw new Error("chromium is missing: install the Debian package chromium (./scripts/setup does)");
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), "steeldune-chromium-"));
    const args = ["--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--remote-debugging-pipe",
                  "--user-data-dir=" + profile, "--no-first-run", "--no-default-browser-check", "--disable-extensions",
                  "--disable-background-timer-throttling", "--disable-renderer-backgrounding",
                  "--disable-backgrounding-occluded-windows", "--autoplay-policy=no-user-gesture-required",
                  "--disable-features=Translate,MediaRouter", "--mute-audio", "about:blank"];
    if (process.getuid && process.getuid() === 0) args.unshift("--no-sandbox");
    const child = spawn(binary, args, {stdio: ["ignore", "ignore", "pipe", "pipe", "pipe"]});
    let stderr = "";
    child.stderr.on("data", (d) => { stderr = (stderr + d).slice(-4000); });
    const browser = new Browser(child, profile, () => stderr);
    await browser.send("Target.setDiscoverTargets", {discover: true});
    return browser;
  }

  constructor(child, profile, stderr) {
    this.child = child;
    this.profile = profile;
    this.stderr = stderr;
    this.nextId = 1;
    this.pending = new Map();
    this.listeners = [];
    this.buffer = "";
    this.closed = false;
    child.stdio[4].on("data", (chunk) => this.receive(chunk));
    child.on("exit", (code) => {
      this.closed = true;
      for (const {reject} of this.pending.values()) reject(new Error("chromium exited (" + code + "): " + this.stderr()));
      this.pending.clear();
    });
  }

  receive(chunk) {
    this.buffer += chunk.toString("utf8");
    let end;
    while ((end = this.buffer.indexOf("\0")) >= 0) {
      const message = JSON.parse(this.buffer.slice(0, end));
      this.buffer = this.buffer.slice(end + 1);
      if (message.id !== undefined && this.pending.has(message.id)) {
        const {resolve, reject, method} = this.pending.get(message.id);
        this.pending.delete(message.id);
        if (message.error) reject(new Error(method + ": " + message.error.message));
        else resolve(message.result);
      } else if (message.method) {
        for (const l of this.listeners) l(message);
      }
    }
  }

  send(method, params = {}, sessionId = undefined) {
    if (this.closed) return Promise.reject(new Error("chromium is gone: " + this.stderr()));
    const id = this.nextId++;
    const message = {id, method, params};
    if (sessionId) message.sessionId = sessionId;
    this.child.stdio[3].write(JSON.stringify(message) + "\0");
    return new Promise((resolve, reject) => this.pending.set(id, {resolve, reject, method}));
  }

  on(listener) { this.listeners.push(listener); }

  async newPage() {
    const {targetId} = await this.send("Target.createTarget", {url: "about:blank"});
    const {sessionId} = await this.send("Target.attachToTarget", {targetId, flatten: true});
    return {targetId, sessionId, send: (m, p) => this.send(m, p, sessionId)};
  }

  async close() {
    if (!this.closed) {
      try { await Promise.race([this.send("Browser.close"), new Promise((r) => setTimeout(r, 3000))]); } catch {}
      if (!this.closed) this.child.kill("SIGKILL");
      await new Promise((r) => this.closed ? r() : this.child.once("exit", r));
    }
    // Its helpers may still be writing their last files; a left-over temporary profile harms nothing.
    try { fs.rmSync(this.profile, {recursive: true, force: true, maxRetries: 10, retryDelay: 200}); } catch {}
  }
}
