// The frame benchmark's scenes (scripts/bench-*.jsonl) played by the web build in Debian's headless chromium
// on a 390 x 844 phone page at 3x, with the CPU throttled through the DevTools protocol: each scene with
// damage and with --full-redraw, and with each way of presenting (putImageData, WebGL), interleaved within a
// round. A report, not a test: run by scripts/web-bench.sh, which serves the page and prepares the data.
//
// Per scene and way: p50 and p95 of a frame's time on the page's main thread (the game's frame and the hand
// over to the browser, measured by the game), of the hand-over alone, and of the interval between two
// frames' starts (what the page shows), over the measured frames of the script's "# bench:" line; and the
// frames shown late: the browser's frame times (the animation frames' timestamps) more than 1.5 display
// refreshes apart, a refresh skipped. The same intervals of an empty page under the same throttle are the
// browser's own floor.
//
// Environment: MEMODRAW_WEB_URL (the served page), MEMODRAW_BENCH_STORE (localStorage item of an onboarded
// player), MEMODRAW_BENCH_ROUNDS, MEMODRAW_BENCH_THROTTLE, MEMODRAW_BENCH_SCENES (names, comma separated),
// MEMODRAW_BENCH_PRESENT (2d,webgl), MEMODRAW_BENCH_JSON (where the raw figures go).
"use strict";
const fs = require("node:fs");
const path = require("node:path");
const { launch, phonePage, BASE } = require("./harness");

const ROOT = path.resolve(__dirname, "../..");
const ROUNDS = Number(process.env.MEMODRAW_BENCH_ROUNDS || 1);
const THROTTLE = Number(process.env.MEMODRAW_BENCH_THROTTLE || 4);
const SCENES = (process.env.MEMODRAW_BENCH_SCENES ||
  "menu-idle,level-list-idle,level-list-scroll,memorising,covers,drawing,reveal,end-screen,happy-end,scene-change").split(",");
const REFRESH_MS = 1000 / 60; // headless chromium's display
const PRESENT = (process.env.MEMODRAW_BENCH_PRESENT || "2d,webgl").split(",");
const STORE = process.env.MEMODRAW_BENCH_STORE ? fs.readFileSync(process.env.MEMODRAW_BENCH_STORE, "utf8") : null;

// "# bench: options=--scene 1 --level 3 | data=onboarded | measure=180" -> the page's query and the rest.
function readScene(name) {
  const file = path.join(ROOT, "scripts", `bench-${name}.jsonl`);
  const text = fs.readFileSync(file, "utf8");
  const line = text.split("\n").find((l) => l.startsWith("# bench:"));
  if (!line) throw new Error(`${file} has no "# bench:" line`);
  const field = (key) => (line.match(new RegExp(key + "=([^|]*)")) || [])[1]?.trim() || "";
  const words = field("options").split(/\s+/).filter(Boolean);
  const query = new URLSearchParams({ seed: "1" });
  for (let i = 0; i < words.length; i += 2) query.set(words[i].replace(/^--/, ""), words[i + 1]);
  return { name, text, query, onboarded: field("data") === "onboarded", measure: Number(field("measure")) };
}

function percentile(values, p) {
  if (!values.length) return NaN;
  const v = [...values].sort((a, b) => a - b);
  return v[Math.min(v.length - 1, Math.max(0, Math.ceil((p / 100) * v.length) - 1))];
}

async function playOnce(browser, scene, { full, present }) {
  const { context, page, log } = await phonePage(browser, { device: { serviceWorkers: "block" } });
  try {
    if (scene.onboarded && STORE !== null) {
      await context.addInitScript((item) => localStorage.setItem("memodraw.store", item), STORE);
    }
    // The script is handed to the page as if served beside it.
    await page.route("**/bench-script.jsonl", (route) =>
      route.fulfill({ status: 200, contentType: "application/json", body: scene.text }));
    const cdp = await context.newCDPSession(page);
    await cdp.send("Emulation.setCPUThrottlingRate", { rate: THROTTLE });
    const query = new URLSearchParams(scene.query);
    query.set("script", "bench-script.jsonl");
    if (full) query.set("full-redraw", "1");
    query.set("present", present);
    await page.goto(BASE + "?" + query.toString());
    const ended = await page.waitForFunction(() => window.memodrawDebug && window.memodrawDebug.scriptEnded,
      null, { timeout: 300000, polling: 500 });
    const result = await ended.jsonValue();
    // A store that did not load would play another scene (the fresh player's tutorial) than the one named.
    if (log.errors.some((e) => e.includes("[Store]"))) throw new Error(`${scene.name}: ${log.errors.join("; ")}`);
    if (result.status !== 0) throw new Error(`${scene.name}: the script ended with status ${result.status}: ${log.errors.join("; ")}`);
    const stats = await page.evaluate(() => window.memodrawDebug.frameStats || []);
    const fellBack = log.errors.some((e) => e.includes("no WebGL 2"));
    if (present === "webgl" && fellBack) throw new Error("no WebGL 2 in this chromium");
    return stats.slice(-scene.measure);
  } finally {
    await context.close();
  }
}

// The browser's own floor for the intervals: an empty page's animation frames under the same throttle, each
// callback start and timestamp taken as the game's frames take them.
async function emptyPageFrames(browser, count) {
  const { context, page } = await phonePage(browser);
  try {
    await page.setContent("<canvas></canvas>");
    const cdp = await context.newCDPSession(page);
    await cdp.send("Emulation.setCPUThrottlingRate", { rate: THROTTLE });
    return await page.evaluate((n) => new Promise((done) => {
      const frames = [];
      const step = (shown) => {
        frames.push([frames.length + 1, performance.now(), 0, 0, 0, shown, 0]);
        if (frames.length < n) requestAnimationFrame(step);
        else done(frames);
      };
      requestAnimationFrame(step);
    }), count);
  } finally {
    await context.close();
  }
}

// The main thread's time a second while the page stands still (DevTools' TaskDuration): the game's main menu
// once it has settled, without a script, and an empty page whose animation frames run nothing.
async function idleBusy(browser, scene) {
  const { context, page } = await phonePage(browser, { device: { serviceWorkers: "block" } });
  try {
    if (scene && scene.onboarded && STORE !== null) {
      await context.addInitScript((item) => localStorage.setItem("memodraw.store", item), STORE);
    }
    const cdp = await context.newCDPSession(page);
    await cdp.send("Emulation.setCPUThrottlingRate", { rate: THROTTLE });
    await cdp.send("Performance.enable");
    const frames = () => page.evaluate(() => (window.memodrawFrames ? window.memodrawFrames() : 0));
    if (scene) {
      await page.goto(BASE + "?" + scene.query.toString());
      await page.waitForFunction(() => window.memodrawFrames && window.memodrawFrames() > 2, null, { timeout: 60000 });
      for (let last = -1, tries = 0; tries < 30; tries++) { // settled: no game frame in half a second
        const now = await frames();
        if (now === last) break;
        last = now;
        await page.waitForTimeout(500);
      }
    } else {
      await page.setContent("<canvas></canvas><script>requestAnimationFrame(function f() { requestAnimationFrame(f); });</script>");
    }
    const busy = async () => (await cdp.send("Performance.getMetrics")).metrics.find((m) => m.name === "TaskDuration").value;
    const seconds = 3, f0 = await frames(), b0 = await busy();
    await page.waitForTimeout(seconds * 1000);
    const b1 = await busy(), f1 = await frames();
    return { msPerSecond: ((b1 - b0) * 1000) / seconds, gameFrames: f1 - f0 };
  } finally {
    await context.close();
  }
}

function intervals(frames, field) {
  return frames.slice(1).map((f, i) => f[field] - frames[i][field]);
}

async function main() {
  const browser = await launch(["--use-angle=swiftshader", "--enable-unsafe-swiftshader"]);
  const scenes = SCENES.map(readScene);
  const ways = [];
  for (const present of PRESENT) for (const full of [false, true]) ways.push({ present, full });
  const samples = {}; // scene -> way -> {work: [], present: [], interval: [], shown: [], pixels: [], rects: []}
  const key = (w) => `${w.present}${w.full ? " full" : ""}`;
  for (let round = 0; round < ROUNDS; round++) {
    for (const scene of scenes) {
      // Alternate which way goes first from round to round.
      const order = round % 2 ? [...ways].reverse() : ways;
      for (const way of order) {
        const t0 = Date.now();
        const frames = await playOnce(browser, scene, way);
        const into = ((samples[scene.name] ||= {})[key(way)] ||= { work: [], present: [], interval: [], shown: [], pixels: [], rects: [] });
        for (let i = 0; i < frames.length; i++) {
          into.work.push(frames[i][2]);
          into.present.push(frames[i][6]);
          into.rects.push(frames[i][4]);
          into.pixels.push(frames[i][3]);
        }
        into.interval.push(...intervals(frames, 1));
        into.shown.push(...intervals(frames, 5));
        process.stderr.write(`  round ${round + 1}, ${scene.name}, ${key(way)}: ${frames.length} frames, ` +
          `${((Date.now() - t0) / 1000).toFixed(0)} s\n`);
      }
    }
  }
  const empty = await emptyPageFrames(browser, 300);
  const idleMenu = await idleBusy(browser, readScene("menu-idle")), idleEmpty = await idleBusy(browser, null);
  await browser.close();

  const late = (shown) => shown.filter((v) => v > 1.5 * REFRESH_MS).length / Math.max(1, shown.length);
  const report = {};
  for (const scene of scenes) {
    report[scene.name] = {};
    for (const way of ways) {
      const s = samples[scene.name][key(way)];
      report[scene.name][key(way)] = {
        work50: percentile(s.work, 50), work95: percentile(s.work, 95),
        interval50: percentile(s.interval, 50), interval95: percentile(s.interval, 95),
        present50: percentile(s.present, 50), present95: percentile(s.present, 95),
        pixels50: percentile(s.pixels, 50), rects50: percentile(s.rects, 50), frames: s.work.length,
        late: late(s.shown),
      };
    }
  }
  const emptyInterval = intervals(empty, 1), emptyShown = intervals(empty, 5);
  report["empty page"] = { interval50: percentile(emptyInterval, 50), interval95: percentile(emptyInterval, 95),
    late: late(emptyShown), frames: empty.length, idleMsPerSecond: idleEmpty.msPerSecond };
  report["menu idle, no script"] = { idleMsPerSecond: idleMenu.msPerSecond, gameFrames: idleMenu.gameFrames };
  if (process.env.MEMODRAW_BENCH_JSON) fs.writeFileSync(process.env.MEMODRAW_BENCH_JSON, JSON.stringify(report, null, 1));

  const f = (v) => (v >= 10 ? v.toFixed(0) : v.toFixed(1));
  const pct = (v) => `${Math.round(v * 100)} %`;
  console.log(`\nWeb frames, ${THROTTLE}x CPU throttle, 390 x 844 page at 3x (a 1080 x 2337 game screen), ` +
    `${ROUNDS} round(s); ms, p50 / p95`);
  for (const present of PRESENT) {
    console.log(`\npresenting with ${present === "2d" ? "putImageData" : "WebGL texSubImage2D"}:\n`);
    console.log("| scene | frame work, damage | of it presenting | frame work, full redraw | interval, damage | " +
      "interval, full redraw | shown late, damage / full | pixels redrawn, rectangles (damage, p50) |");
    console.log("|---|---|---|---|---|---|---|---|");
    for (const scene of scenes) {
      const d = report[scene.name][present], u = report[scene.name][present + " full"];
      console.log(`| ${scene.name} | ${f(d.work50)} / ${f(d.work95)} | ${f(d.present50)} / ${f(d.present95)} | ` +
        `${f(u.work50)} / ${f(u.work95)} | ` +
        `${f(d.interval50)} / ${f(d.interval95)} | ${f(u.interval50)} / ${f(u.interval95)} | ` +
        `${pct(d.late)} / ${pct(u.late)} | ${Math.round(d.pixels50)}, ${d.rects50} |`);
    }
  }
  const e = report["empty page"];
  console.log(`\nreference, an empty page's animation frames under the same throttle: interval ${f(e.interval50)} / ` +
    `${f(e.interval95)}, shown late ${pct(e.late)}`);
  console.log(`main thread busy while standing still: the main menu, settled, ${f(idleMenu.msPerSecond)} ms a second ` +
    `(${idleMenu.gameFrames} game frames in 3 s); an empty page ${f(idleEmpty.msPerSecond)} ms a second`);
  const drawing = report.drawing;
  if (drawing) {
    for (const present of PRESENT) {
      const p95 = drawing[present].work95;
      console.log(`\ngoal, drawing p95 <= 16.7 ms with damage (${present}): frame work ${f(p95)} ms, ` +
        `${p95 <= 16.7 ? "met" : "missed"}; interval ${f(drawing[present].interval95)} ms, ` +
        `${drawing[present].interval95 <= 16.7 ? "met" : "missed"}; shown late ${pct(drawing[present].late)}`);
    }
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
