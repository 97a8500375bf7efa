// The web build's tests in headless chromium as a phone held sideways:
//   node tests/web/web_test.mjs SITE CASE    (STEELDUNE_UPDATE_GOLDENS=1 remakes the goldens;
//   STEELDUNE_WEB_SHOTS=DIR also writes the full-size pictures there)
// Cases: loads, offline, journey, menu, level1, units. Each prints "1 passed, 0 failed" or its failure and
// exits non-zero. A missing build or browser is a failure, never a skip.
import fs from "node:fs";
import path from "node:path";
import {fileURLToPath} from "node:url";
import {serve} from "../../scripts/serve_web.mjs";
import {GamePage, withBrowser} from "./game_page.mjs";
import {compare, decodePng, encodePng, shrink} from "./png.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const [site, name] = process.argv.slice(2);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function check(ok, what) { if (!ok) throw new Error(what); }
function noErrors(page) { check(page.errors.length === 0, "the page reported errors:\n  " + page.errors.join("\n  ")); }

// Taps the button at PATH with a finger once a finger could press it.
async function tapWhenPressable(page, buttonPath, timeoutMs = 15000) {
  const p = await page.waitFor(async () => {
    try { return await page.locate(buttonPath); } catch { return null; }
  }, timeoutMs, buttonPath + " to be pressable");
  await page.tap(p.x, p.y);
}

// The expect holds now, or within timeoutMs: a finger's tap reaches the game in its next frame.
async function expectQuery(page, command, timeoutMs = 5000) {
  let out = "";
  const end = Date.now() + timeoutMs;
  for (;;) {
    out = await page.query(command);
    if (!/^\[(fail|query)\]/m.test(out)) return out;
    if (Date.now() > end) throw new Error(command + ": " + out);
    await sleep(100);
  }
}

// Compares the picture with tests/web/golden/NAME.png at 422x195 (a sixth of the phone's pixels).
async function golden(page, shotName) {
  const full = decodePng(await page.screenshot());
  // STEELDUNE_WEB_SHOTS=DIR keeps the phone-sized picture too, as the README shows it.
  if (process.env.STEELDUNE_WEB_SHOTS)
    fs.writeFileSync(path.join(process.env.STEELDUNE_WEB_SHOTS, shotName + ".png"), encodePng(full));
  const shot = shrink(full, 422, 195);
  const file = path.join(here, "golden", shotName + ".png");
  if (process.env.STEELDUNE_UPDATE_GOLDENS) {
    fs.mkdirSync(path.dirname(file), {recursive: true});
    fs.writeFileSync(file, encodePng(shot));
    console.log("golden " + file + " remade");
    return;
  }
  check(fs.existsSync(file), "no golden " + file + " (STEELDUNE_UPDATE_GOLDENS=1 makes it)");
  const result = compare(shot, decodePng(fs.readFileSync(file)));
  if (result.differing > 0.02) {
    const out = path.join(here, "golden", shotName);
    fs.writeFileSync(out + ".actual.png", encodePng(shot));
    if (result.diff) fs.writeFileSync(out + ".diff.png", encodePng(result.diff));
    throw new Error(`${shotName}: ${(result.differing * 100).toFixed(2)}% of the pixels differ from the golden ` +
                    `(2% allowed)${result.why ? ": " + result.why : ""}; see ${out}.actual.png and .diff.png`);
  }
}

async function pressKey(page, code) {
  await page.send("Input.dispatchKeyEvent", {type: "keyDown", code, key: code, windowsVirtualKeyCode: code === "F9" ? 120 : 0});
  await page.send("Input.dispatchKeyEvent", {type: "keyUp", code, key: code, windowsVirtualKeyCode: code === "F9" ? 120 : 0});
}

// Plays a script handed to the page, takes its screenshots, and returns once it is done.
async function playScript(page, shots = {}) {
  for (;;) {
    const line = await page.line(/^\[(screenshot\] .* ready|web\] script done -?\d+)$/, 120000);
    const m = /^\[screenshot\] (.*) ready$/.exec(line);
    if (!m) {
      check(line === "[web] script done 0", "the script failed: " + line + "\n  " +
            page.lines.filter((l) => l.startsWith("[fail]")).join("\n  "));
      return;
    }
    if (shots[m[1]]) await shots[m[1]]();
    await page.evaluate("Module.sdScreenshotTaken = true");
  }
}

const cases = {
  // The web build's unit tests (the store's behaviour tests on localStorage, the browser store's
  // own, the backend's), built by the web preset into build/web/web-tests, in tests/web/units.html.
  async units(browser, url) {
    const page = await GamePage.open(browser, url + "tests/web/units.html");
    const exit = await page.line(/^\[web tests\] exit -?\d+$/, 60000);
    const summary = page.lines.filter((l) => /^\[  (PASSED|FAILED) +\]|^\[==========\]/.test(l));
    console.log(summary.join("\n"));
    check(exit === "[web tests] exit 0", "the unit tests failed:\n  " +
          page.lines.filter((l) => /FAILED|Failure|error|Expected|Which is|Value of/.test(l)).join("\n  "));
    check(page.lines.some((l) => /^\[  PASSED  \] \d+ tests?\.$/.test(l)), "GoogleTest did not say the tests passed");
  },

  // The page opens, the start screen's tap starts the game, and the consent screen comes up.
  async loads(browser, url) {
    const page = await GamePage.open(browser, url);
    check(await page.evaluate("getComputedStyle(document.body).touchAction") === "none", "the page can be scrolled or zoomed");
    await page.start();
    await page.line("[scene] Consent", 30000);
    await tapWhenPressable(page, "Canvas/TermsPanel/YesBtn");
    await sleep(500);
    noErrors(page);
  },

  // After the first load the service worker keeps the game: with the server gone, a reload still
  // starts it and reaches the consent screen.
  async offline(browser, url, server) {
    const page = await GamePage.open(browser, url);
    await page.waitFor(() => page.evaluate("navigator.serviceWorker.controller !== null"), 20000,
                       "the service worker to take the page");
    await page.waitFor(() => page.evaluate(`caches.open("steeldune-v1").then((c) => c.keys()).then((k) => k.length >= 8)`),
                       20000, "the service worker to keep the game's files");
    check(await page.evaluate("document.querySelector('link[rel=manifest]') !== null"), "the page names no manifest");
    server.close();
    server.closeAllConnections();
    await page.reload();
    await page.start();
    await page.line("[scene] Consent", 30000);
    // Only the failed fetches of the vanished server may be reported.
    page.errors = page.errors.filter((e) => !/ERR_CONNECTION_REFUSED|Failed to load resource|FetchEvent/.test(e));
    noErrors(page);
  },

  // A new player's journey by touch: consent, menus, garage, level 1 won by the bot (F9), home;
  // then the progress is there again after a reload.
  async journey(browser, url) {
    // Drawn at a quarter of the pixels: SwiftShader draws a full phone screen a frame a second.
    const page = await GamePage.open(browser, url + "?ratio=0.5");
    await page.start();
    await page.line("[scene] Consent", 30000);
    await tapWhenPressable(page, "Canvas/TermsPanel/YesBtn");
    await page.line("[scene] Main_Menu", 20000);
    await tapWhenPressable(page, "Canvas/MainPanel/PlayBtn");
    await tapWhenPressable(page, "Canvas/ModePanel/Modes/Desert");
    await expectQuery(page, "expect pref Mode 0");
    await tapWhenPressable(page, "Canvas/ModePanel/NextBtn");
    await tapWhenPressable(page, "Canvas/LevelPanel/NextBtn");
    await page.line("[scene] TankSelection", 20000);
    await tapWhenPressable(page, "Canvas/SelectBtn");
    await page.line("[scene] Mission", 20000);
    await expectQuery(page, "expect pref LevelNo 1");
    await pressKey(page, "F9");
    await page.line("web: the bot plays (F9 hands back)", 5000);
    await page.line("[analytics] progression Complete Level_1_Completed", 180000);
    await pressKey(page, "F9");
    await page.line("web: the bot stopped", 5000);
    await expectQuery(page, "expect pref LevelOpen 2");
    await expectQuery(page, "expect pref TotalCoin 100");
    await tapWhenPressable(page, "Canvas/Panels/Success/HomeBtn", 30000);
    await page.line("[scene] Main_Menu", 30000);
    await page.waitFor(async () => /"100"|=100$/.test(await page.query("print text Canvas/MainPanel/CoinsBtn/Amount")),
                       5000, "the menu to show the 100 coins won");
    noErrors(page);

    await page.reload();
    await page.start();
    // The consent given before the reload lets the game go on to the menu with no tap.
    await page.line("[scene] Main_Menu", 30000);
    await expectQuery(page, "expect pref LevelOpen 2");
    await expectQuery(page, "expect pref TotalCoin 100");
    await expectQuery(page, "expect pref TermsShown 1");
    await page.waitFor(async () => /=100$/.test(await page.query("print text Canvas/MainPanel/CoinsBtn/Amount")),
                       5000, "the menu to show the 100 coins after the reload");
    noErrors(page);
  },

  // The main menu's picture matches its golden.
  async menu(browser, url) {
    const page = await GamePage.open(browser, url + "?seed=1&ratio=1&script=tests/web/menu.script");
    await page.start();
    await playScript(page, {"main-menu": () => golden(page, "main-menu")});
    noErrors(page);
  },

  // The bot wins level 1 inside a script: the frames of a command that waits go on where they stopped.
  async autoplay(browser, url) {
    const page = await GamePage.open(browser, url + "?seed=1&ratio=1&script=tests/web/autoplay.script");
    await page.start();
    await playScript(page);
    noErrors(page);
  },

  // Level 1's picture matches its golden; then two fingers at once: one holds the stick forward
  // while the other taps Fire; then the back gesture.
  async level1(browser, url) {
    const page = await GamePage.open(browser, url + "?seed=1&ratio=1&script=tests/web/level1.script");
    await page.start();
    await playScript(page, {"level-1": () => golden(page, "level-1")});
    const stick = {id: 0, x: 130, y: 590};
    await page.touch("touchStart", [stick]);
    await sleep(100);
    await page.touch("touchMove", [{...stick, y: 450}]);
    await sleep(300);
    const fire = await page.locate("Canvas/Dashboard/Controls/FireBtn");
    await page.touch("touchStart", [{...stick, y: 450}, {id: 1, ...fire}]);
    await sleep(100);
    // The protocol's touchEnd names the fingers that lift: Fire's, while the stick's stays down.
    await page.touch("touchEnd", [{id: 1, ...fire}]);
    await page.line("[audio] Shot", 10000);
    await expectQuery(page, "expect field Canvas/Dashboard/Controls/Stick InputKit::VirtualStick.touchId 0");
    await expectQuery(page, "expect field Canvas/Dashboard/Controls/Stick InputKit::VirtualStick.vertical 1");
    const before = await page.query("print pos Players/Tank_0");
    await page.waitFor(async () => before !== await page.query("print pos Players/Tank_0"), 5000,
                       "the tank to drive on while Fire was tapped");
    await page.touch("touchEnd", [{...stick, y: 450}]);
    await sleep(300);
    await expectQuery(page, "expect field Canvas/Dashboard/Controls/Stick InputKit::VirtualStick.vertical 0");

    // The browser's back gesture is the phone's back key: it pauses the level, and the page stays.
    await page.evaluate("history.back()");
    await expectQuery(page, "expect active Canvas/Panels/Pause true", 10000);
    await expectQuery(page, "expect timescale 0");
    check(await page.evaluate("location.pathname") === "/", "the back gesture left the page");
    noErrors(page);
  },
};

async function main() {
  if (!cases[name]) throw new Error("no case " + name + "; cases: " + Object.keys(cases).join(", "));
  if (!site || !fs.existsSync(path.join(site, "steeldune.wasm")))
    throw new Error("no web build at " + site + ": build it with cmake --preset web && cmake --build --preset web");
  const mounts = {"/tests/web": here, "/web-tests": path.join(site, "..", "web-tests")};
  const {server, url} = await serve({site, quiet: true, mounts});
  try {
    await withBrowser((browser) => cases[name](browser, url, server));
  } finally {
    server.close();
  }
}

main().then(() => { console.log(`web ${name}: 1 passed, 0 failed`); process.exit(0); },
            (e) => { console.error(`web ${name}: ${e.stack || e}`); console.log(`web ${name}: 0 passed, 1 failed`); process.exit(1); });
