// Shared pieces of the browser tests: Debian's chromium through playwright-core, a phone-sized touch page,
// a scripted finger (real touch input through the DevTools protocol), the game's object lookups, screenshots.
"use strict";
const fs = require("node:fs");
const path = require("node:path");
const assert = require("node:assert/strict");
const { execFileSync } = require("node:child_process");
const { chromium } = require("playwright-core");

const BASE = process.env.MEMODRAW_WEB_URL || "http://127.0.0.1:8080/";
const ARTIFACTS = process.env.MEMODRAW_WEB_ARTIFACTS || path.resolve(__dirname, "../../build-web/artifacts");
// A phone: 390 x 844 CSS pixels at 3 device pixels each.
const PHONE = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true };

function chromiumPath() {
  if (process.env.MEMODRAW_CHROMIUM) return process.env.MEMODRAW_CHROMIUM;
  for (const name of ["chromium", "chromium-browser"]) {
    try {
      return execFileSync("sh", ["-c", `command -v ${name}`], { encoding: "utf8" }).trim();
    } catch (e) {
      // try the next name
    }
  }
  throw new Error("no chromium on PATH (apt-get install chromium)");
}

async function launch(extraArgs = []) {
  const args = ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
    "--disable-component-update", "--disable-sync", ...extraArgs];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox"); // chromium refuses root otherwise
  return chromium.launch({ executablePath: chromiumPath(), args });
}

// A new phone page with its console collected: errors (console.error, uncaught exceptions, failed requests)
// and every line, in order.
async function phonePage(browser, options = {}) {
  const context = options.context || (await browser.newContext({ ...PHONE, ...(options.device || {}) }));
  const page = await context.newPage();
  const log = { errors: [], lines: [] };
  page.on("console", (m) => {
    log.lines.push(m.text());
    if (m.type() === "error") log.errors.push(m.text());
  });
  page.on("pageerror", (e) => log.errors.push("page error: " + e.message));
  page.on("requestfailed", (r) => log.errors.push("request failed: " + r.url() + " " + r.failure().errorText));
  return { context, page, log };
}

async function open(page, query = "") {
  await page.goto(BASE + query);
  await waitStarted(page);
}

async function waitStarted(page) {
  await page.waitForFunction(() => window.memodrawFrames && window.memodrawFrames() > 2, null,
    { timeout: 30000 });
}

async function nextFrame(page, count = 1) {
  for (let i = 0; i < count; i++) await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => r())));
}

async function find(page, name) {
  return page.evaluate((n) => window.memodrawFind(n), name);
}

async function text(page, name) {
  return page.evaluate((n) => window.memodrawText(n), name);
}

// Polls until fn() gives something truthy.
async function until(what, fn, timeout = 15000, step = 100) {
  const end = Date.now() + timeout;
  for (;;) {
    const value = await fn();
    if (value) return value;
    if (Date.now() > end) throw new Error("timed out waiting for " + what);
    await new Promise((r) => setTimeout(r, step));
  }
}

async function waitForObject(page, name, timeout = 15000) {
  return until(`object "${name}"`, () => find(page, name), timeout);
}

// One finger on the touch screen, as the browser gets it from a phone: touchstart, touchmove, touchend, from
// which it makes the pointer events the page listens to.
class Finger {
  constructor(page, cdp) {
    this.page = page;
    this.cdp = cdp;
  }
  static async on(page) {
    return new Finger(page, await page.context().newCDPSession(page));
  }
  async touch(type, points) {
    await this.cdp.send("Input.dispatchTouchEvent", {
      type,
      touchPoints: points.map((p, i) => ({ x: p.x, y: p.y, id: p.id ?? i, radiusX: 4, radiusY: 4, force: 1 })),
    });
  }
  async down(p) { await this.touch("touchStart", [p]); }
  async move(p) { await this.touch("touchMove", [p]); }
  async up() { await this.touch("touchEnd", []); }
  async tap(p) {
    await this.down(p);
    await nextFrame(this.page, 2);
    await this.up();
    await nextFrame(this.page, 2);
  }
  // Down at the first point, one move a frame through the others, up after the last.
  async drag(points, between) {
    await this.down(points[0]);
    await nextFrame(this.page);
    for (let i = 1; i < points.length; i++) {
      await this.move(points[i]);
      if (between) await between(i);
      await nextFrame(this.page);
    }
    await this.up();
    await nextFrame(this.page, 2);
  }
}

async function tapObject(page, finger, name) {
  const p = await waitForObject(page, name);
  await finger.tap(p);
  return p;
}

// Screen pixels of the 1080 x 1920 game (origin bottom-left) to CSS pixels of the page, through the same
// 9:16 letterbox the page uses.
async function screenToPage(page) {
  const box = await page.evaluate(() => {
    const r = document.getElementById("canvas").getBoundingClientRect();
    const scale = Math.min(r.width / 1080, r.height / 1920);
    const w = 1080 * scale, h = 1920 * scale;
    return { x: r.left + (r.width - w) / 2, y: r.top + (r.height - h) / 2, w, h };
  });
  return (sx, sy) => ({ x: box.x + (sx / 1080) * box.w, y: box.y + (1 - sy / 1920) * box.h });
}

async function screenshot(page, name) {
  fs.mkdirSync(ARTIFACTS, { recursive: true });
  await page.screenshot({ path: path.join(ARTIFACTS, name + ".png") });
}

// Rows to and fro over a shape in the game's screen pixels (1080 x 1920, origin bottom-left): from x0 to x1
// in steps of dx, the first row at y0, one row every dy up to y1.
function rowsOver({ x0, x1, dx, y0, y1, dy }) {
  const points = [];
  const n = Math.round((x1 - x0) / dx);
  let right = true;
  for (let y = y0; y <= y1; y += dy, right = !right) {
    for (let i = 0; i <= n; i++) points.push([right ? x0 + i * dx : x1 - i * dx, y]);
  }
  return points;
}

// One round with the finger, from the memorising picture to the end screen and past the interstitial that
// may cover it: a screenshot of each screen named after `shot`, `between(i, path)` called after each move of
// the drag. Gives the percentage shown and the match it stands for.
async function playRound(page, finger, { shape, shot, between }) {
  await waitForObject(page, "MemorizeCountdown");
  await page.waitForTimeout(1500);
  await screenshot(page, shot + "-memorise");
  // The covers come once the memorising time is over; the canvas takes paint from then on.
  await until("the end of the memorising time", async () => !(await find(page, "MemorizeCountdown")), 10000);
  await page.waitForTimeout(800);

  const toPage = await screenToPage(page);
  const path = rowsOver(shape).map(([x, y]) => toPage(x, y));
  await finger.drag(path, between && ((i) => between(i, path)));
  await screenshot(page, shot + "-drawing");

  // The finish button comes after a while (or the ink runs out and the round ends by itself: the check
  // starts). The end screen's root is always there; its parts show when the round ends.
  const finish = await until("a finish button or the end of the round", async () =>
    (await find(page, "CompletionButtonBlue")) || (await find(page, "CompletionButtonGreen")) ||
    ((await find(page, "Calculating")) && "ended") || ((await find(page, "MatchPercentLabel")) && "ended"),
  15000);
  if (finish !== "ended") await finger.tap(finish);

  const percent = await until("the end screen's percentage", async () => {
    const t = await text(page, "MatchPercentLabel");
    return t && /^\d+(\.\d)?% precision$/.test(t) ? t : null;
  }, 15000);
  await screenshot(page, shot + "-end");
  // An interstitial stand-in may come up over the end screen; its close button leads back to it.
  await page.waitForTimeout(1500);
  if (await find(page, "AdCloseButton")) {
    await screenshot(page, shot + "-interstitial");
    await tapObject(page, finger, "AdCloseButton");
    await page.waitForTimeout(600);
    await screenshot(page, shot + "-end-after-the-ad");
  }
  return { percent, match: parseFloat(percent) / 100 };
}

function storedProgress(page) {
  return page.evaluate(() => {
    const raw = localStorage.getItem("memodraw.store");
    return raw === null ? null : JSON.parse(raw);
  });
}

// Console errors other than the expected ones.
function assertNoErrors(log, allowed = []) {
  const left = log.errors.filter((e) => !allowed.some((a) => (a instanceof RegExp ? a.test(e) : e.includes(a))));
  assert.deepEqual(left, [], "console errors");
}

module.exports = {
  BASE, ARTIFACTS, PHONE, launch, phonePage, open, waitStarted, nextFrame, find, text, until, waitForObject,
  Finger, tapObject, screenToPage, screenshot, rowsOver, playRound, storedProgress, assertNoErrors,
};
