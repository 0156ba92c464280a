// What the page shows: a scripted play (?script=) at its fixed step, and the same pixels on the screen
// whichever way the frames reach the canvas (putImageData or WebGL) and whether only the changed
// rectangles or whole frames are redrawn.
"use strict";
const fs = require("node:fs");
const path = require("node:path");
const { test, before, after } = require("node:test");
const assert = require("node:assert/strict");
const h = require("./harness");

let browser;
// WebGL in a browser without a GPU: chromium's software GL.
before(async () => { browser = await h.launch(["--use-angle=swiftshader", "--enable-unsafe-swiftshader"]); });
after(async () => { await browser?.close(); });

// Plays script lines on a fresh phone page; gives how the script ended, its frames' stats and the log.
async function playScript(lines, query = "", device = {}) {
  // The page's own service worker would answer the script's request before the route could.
  const { context, page, log } = await h.phonePage(browser, { device: { serviceWorkers: "block", ...device } });
  await page.route("**/test-script.jsonl", (r) => r.fulfill({ status: 200, body: lines }));
  await page.goto(h.BASE + "?seed=1&clock=2026-01-01T12:00:00&script=test-script.jsonl" + query);
  const ended = await (await page.waitForFunction(() => window.memodrawDebug?.scriptEnded, null,
    { timeout: 60000 })).jsonValue();
  const stats = await page.evaluate(() => window.memodrawDebug.frameStats || []);
  return { context, page, log, ended, stats };
}

test("a script plays at a fixed step, one game frame a browser frame, and stops on its last frame", async () => {
  const { context, page, log, ended, stats } = await playScript('{"wait": 0.5}\n{"frames": 10}\n');
  try {
    assert.deepEqual(ended, { status: 0, frames: 40 }, "0.5 s at 1/60 s a frame, then 10 frames");
    assert.deepEqual(stats.map((s) => s[0]), Array.from({ length: 40 }, (_, i) => i + 1));
    assert.ok(stats[0][3] > 0, "the first frame draws the whole screen");
    const frames = await page.evaluate(() => window.memodrawFrames());
    await h.nextFrame(page, 5);
    assert.equal(await page.evaluate(() => window.memodrawFrames()), frames, "no frames after the script");
    h.assertNoErrors(log);
  } finally {
    await context.close();
  }
});

test("a bad script line ends the play with its status and the line in the console", async () => {
  const { context, log, ended } = await playScript('{"frames": 2}\n{"jump": 1}\n');
  try {
    assert.deepEqual(ended, { status: 2, frames: 2 });
    assert.ok(log.errors.some((e) => e.includes("script line 2: unknown command")), log.errors.join("\n"));
  } finally {
    await context.close();
  }
});

test("putImageData and WebGL, damage and full redraw, show the same pixels after a drawing", async () => {
  // The drawing's strokes are many small updates of the same texture rectangle by rectangle. A page whose
  // canvas is shown 1:1 (a 1080 x 1920 window at 1x): scaled to a phone's page, the compositor's filter
  // rounds a 2D canvas and a WebGL one differently.
  const onePixel = { viewport: { width: 1080, height: 1920 }, deviceScaleFactor: 1, isMobile: false };
  const lines = fs.readFileSync(path.resolve(__dirname, "../../scripts/bench-drawing.jsonl"), "utf8");
  const shots = {};
  for (const way of ["present=2d", "present=webgl", "present=2d&full-redraw=1", "present=webgl&full-redraw=1"]) {
    const { context, page, log, ended, stats } = await playScript(lines, "&scene=1&level=3&ads-fill=0&" + way, onePixel);
    try {
      assert.equal(ended.status, 0, way);
      h.assertNoErrors(log);
      if (!way.includes("full")) assert.ok(stats.at(-1)[3] < 1080 * 1920 / 4, `${way}: the last frames redraw a part`);
      shots[way] = await page.screenshot();
      if (way === "present=webgl") await h.screenshot(page, "40-drawing-webgl");
    } finally {
      await context.close();
    }
  }
  const reference = shots["present=2d&full-redraw=1"];
  for (const [way, shot] of Object.entries(shots)) assert.ok(shot.equals(reference), `${way} differs`);
});

test("an idle WebGL canvas whose context is lost and restored shows the frame again", async () => {
  const { context, page, log } = await h.phonePage(browser);
  try {
    await h.open(page, "?seed=1&present=webgl");
    await h.waitForObject(page, "MenuTutorialCloseButton");
    const frames = () => page.evaluate(() => window.memodrawFrames());
    let last = -1;
    await h.until("the menu to settle", async () => last === (last = await frames()), 10000, 500);
    const shown = await page.screenshot();
    await page.evaluate(() => new Promise((done) => {
      const canvas = document.getElementById("canvas");
      const lose = canvas.getContext("webgl2").getExtension("WEBGL_lose_context");
      canvas.addEventListener("webglcontextlost", () => setTimeout(() => lose.restoreContext(), 50), { once: true });
      canvas.addEventListener("webglcontextrestored", () => done(), { once: true });
      lose.loseContext();
    }));
    await h.nextFrame(page, 3);
    assert.ok((await frames()) > last, "the restored context runs a frame");
    assert.ok(shown.equals(await page.screenshot()), "the canvas shows what it showed before");
    h.assertNoErrors(log);
  } finally {
    await context.close();
  }
});
