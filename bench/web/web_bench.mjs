// The web build's figures (a bench, not a test: a missed goal is a reading):
//   node bench/web/web_bench.mjs [SITE]     (SITE: build/web/site)
// the program's size, raw and gzipped; the scenes and the glyph atlas gzipped; the page open to
// the consent screen beside an empty page of the same server; level 20's median frame time at
// 844x390 canvas pixels in chromium's SwiftShader. Each figure three times, the median printed.
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";
import {fileURLToPath} from "node:url";
import {serve} from "../../scripts/serve_web.mjs";
import {GamePage, withBrowser} from "../../tests/web/game_page.mjs";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const site = path.resolve(process.argv[2] || path.join(root, "build/web/site"));
const MB = 1024 * 1024;
const gz = (buf) => zlib.gzipSync(buf, {level: 9}).length;
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const goal = (name, value, unit, limit, extra = "") =>
  console.log(`${name}: ${value.toFixed(2)} ${unit}${extra}, goal <= ${limit} ${unit}: ${value <= limit ? "met" : "missed"}`);

// The atlas's pixels, read back from the C string the baker wrote.
function atlasPixels() {
  const source = fs.readFileSync(path.join(site, "..", "generated", "GlyphAtlasData.cpp"), "latin1");
  const start = source.indexOf("kPixels[");
  // The literal's lines each start with a quote; it ends at the line holding only its semicolon.
  const body = source.slice(source.indexOf("=", start) + 1, source.indexOf("\n;", start));
  const bytes = [];
  for (const m of body.matchAll(/"((?:[^"\\]|\\.)*)"/g)) {
    const s = m[1];
    for (let i = 0; i < s.length; ++i) {
      if (s[i] !== "\\") { bytes.push(s.charCodeAt(i)); continue; }
      const oct = /^[0-7]{1,3}/.exec(s.slice(i + 1));
      if (oct) { bytes.push(parseInt(oct[0], 8)); i += oct[0].length; continue; }
      const c = s[++i];
      bytes.push({n: 10, t: 9, r: 13, "\\": 92, '"': 34, "'": 39, "?": 63}[c] ?? c.charCodeAt(0));
    }
  }
  return Buffer.from(bytes);
}

async function main() {
  const wasm = fs.readFileSync(path.join(site, "steeldune.wasm"));
  goal("web program (steeldune.wasm)", wasm.length / MB, "MB", 4);
  goal("web program gzipped", gz(wasm) / MB, "MB", 1.5);
  const data = fs.readFileSync(path.join(site, "steeldune.data"));
  const atlas = atlasPixels();
  goal("scenes and glyph atlas gzipped", (gz(data) + gz(atlas)) / MB, "MB", 2,
       ` (scenes ${(gz(data) / 1024).toFixed(0)} KB, atlas ${(gz(atlas) / 1024).toFixed(0)} KB)`);

  const {server, url} = await serve({site, quiet: true, mounts: {"/tests/web": path.join(root, "tests/web")}});
  try {
    const opens = [], empties = [], frames = [];
    for (let run = 0; run < 3; ++run) {
      await withBrowser(async (browser) => {
        const empty = await GamePage.open(browser, "about:blank");
        let t0 = Date.now();
        await empty.goto(url + "tests/web/empty.html");
        empties.push((Date.now() - t0) / 1000);
        // Page open to the consent screen: the start screen is tapped as soon as it asks.
        const page = await GamePage.open(browser, "about:blank");
        t0 = Date.now();
        await page.goto(url + "?ratio=1");
        await page.start();
        await page.line("[scene] Consent", 60000);
        opens.push((Date.now() - t0) / 1000);
      });
      await withBrowser(async (browser) => {
        const page = await GamePage.open(browser, url + "?ratio=1&seed=1&script=tests/web/level20.script");
        await page.start();
        await page.line("[web] script done 0", 300000);
        const intervals = await page.evaluate(`new Promise((done) => {
          const out = []; let last = 0;
          function frame(t) { if (last) out.push(t - last); last = t; if (out.length < 30) requestAnimationFrame(frame); else done(out); }
          requestAnimationFrame(frame); })`);
        frames.push(median(intervals));
      });
    }
    goal("page open to the consent screen", median(opens), "s", 3, `, baseline empty page ${median(empties).toFixed(3)} s`);
    console.log(`level 20 median frame time at 844x390 in SwiftShader: ${median(frames).toFixed(1)} ms` +
                ` (runs ${frames.map((f) => f.toFixed(0)).join(", ")} ms)`);
  } finally {
    server.close();
  }
}

main().catch((e) => { console.error("web bench: " + (e.stack || e)); process.exit(1); });
