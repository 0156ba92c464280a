// The first onboarding round played with a finger on a phone-sized page, from the main menu to the end
// screen, and the progress kept across a reload.
"use strict";
const { test, before, after } = require("node:test");
const assert = require("node:assert/strict");
const h = require("./harness");

let browser;
before(async () => { browser = await h.launch(); });
after(async () => { await browser?.close(); });

// Rows over the sun's shape in the game's screen pixels (1080 x 1920, origin bottom-left).
function rowsOverTheSun() {
  const points = [];
  let right = true;
  for (let y = 520; y <= 1375; y += 45, right = !right) {
    for (let i = 0; i <= 15; i++) points.push([right ? 240 + i * 40 : 840 - i * 40, y]);
  }
  return points;
}

test("a finger plays the first onboarding round, and the progress survives a reload", async () => {
  const { page, log } = await h.phonePage(browser);
  // The browser's vibration call, recorded.
  await page.addInitScript(() => {
    window.vibrations = [];
    Object.defineProperty(navigator, "vibrate", {
      configurable: true,
      value: (ms) => { window.vibrations.push(ms); return true; },
    });
  });
  await h.open(page);
  const finger = await h.Finger.on(page);

  // First launch: the menu's guide over the main menu. Scene buttons wait a second after start.
  await h.waitForObject(page, "MenuTutorialCloseButton");
  await page.waitForTimeout(1200);
  await h.screenshot(page, "01-menu-tutorial");
  await h.tapObject(page, finger, "MenuTutorialCloseButton");
  await page.waitForTimeout(400);
  assert.equal(await h.find(page, "MenuTutorial"), null, "the guide is gone");
  await h.screenshot(page, "02-main-menu");

  await h.tapObject(page, finger, "PlayButton");
  await h.waitForObject(page, "MemorizeCountdown");
  await page.waitForTimeout(1500);
  await h.screenshot(page, "03-memorise");
  // The covers come once the memorising time is over; the canvas takes paint from then on.
  await h.until("the end of the memorising time", async () => !(await h.find(page, "MemorizeCountdown")), 10000);
  await page.waitForTimeout(800);

  const toPage = await h.screenToPage(page);
  const path = rowsOverTheSun().map(([x, y]) => toPage(x, y));
  let scrolled = false;
  let secondFinger = null;
  await finger.drag(path, async (i) => {
    if (i === 40) {
      // A second finger lands and lifts: ignored, the first one keeps drawing.
      await finger.touch("touchMove", [path[i], { x: 30, y: 800, id: 1 }]);
      secondFinger = await page.evaluate(() => window.memodrawDebug.secondPointers);
      await finger.touch("touchMove", [path[i]]);
    }
    if (i % 50 === 0) {
      const s = await page.evaluate(() => ({
        x: window.scrollX, y: window.scrollY, top: document.scrollingElement.scrollTop,
        scale: window.visualViewport ? window.visualViewport.scale : 1,
      }));
      if (s.x || s.y || s.top || s.scale !== 1) scrolled = true;
    }
  });
  await h.screenshot(page, "04-drawing");
  assert.equal(scrolled, false, "the page neither scrolls nor zooms during the drag");
  const debug = await page.evaluate(() => window.memodrawDebug);
  assert.equal(debug.pointerCancels, 0, "the browser never takes the touch over (pointercancel)");
  assert.equal(secondFinger, 1, "the second finger was seen and ignored");
  const vibrations = await page.evaluate(() => window.vibrations);
  assert.ok(vibrations.length > 0, "drawing on the shape gives haptic pops");
  assert.ok(vibrations.every((ms) => ms === 50), "each pop is 50 ms");

  // The finish button comes after a while (or the ink runs out and the round ends by itself).
  const finish = await h.until("a finish button or the end screen", async () =>
    (await h.find(page, "CompletionButtonBlue")) || (await h.find(page, "CompletionButtonGreen")) ||
    ((await h.find(page, "EndScreen")) && "ended"), 15000);
  if (finish !== "ended") await finger.tap(finish);

  const percent = await h.until("the end screen's percentage", async () => {
    const t = await h.text(page, "MatchPercentLabel");
    return t && /^\d+(\.\d)?% precision$/.test(t) ? t : null;
  }, 15000);
  await h.screenshot(page, "05-end-screen");
  // An interstitial stand-in may come up over the end screen; its close button leads back to it.
  await page.waitForTimeout(1500);
  if (await h.find(page, "AdCloseButton")) {
    await h.screenshot(page, "06-interstitial");
    await h.tapObject(page, finger, "AdCloseButton");
    await page.waitForTimeout(500);
    await h.screenshot(page, "07-end-screen-after-the-ad");
  }
  const match = parseFloat(percent) / 100;
  assert.ok(match > 0, `a drawing over the shape scores (${percent})`);

  const stored = await h.storedProgress(page);
  assert.ok(stored, "progress is in local storage");
  assert.equal(stored.ints.HAS_PLAYED_MENU_TUTORIAL, 1);
  assert.ok(Math.abs(stored.floats.MATCH_LEVEL_1_0_0 - match) <= 0.0005,
    `the stored match ${stored.floats.MATCH_LEVEL_1_0_0} is the one shown (${percent})`);

  // A reload starts where the player left off: no guide, and play goes on with the next onboarding piece.
  await page.reload();
  await h.waitStarted(page);
  await h.waitForObject(page, "MainMenu");
  await page.waitForTimeout(1200);
  assert.equal(await h.find(page, "MenuTutorial"), null, "the guide does not come back");
  assert.deepEqual((await h.storedProgress(page)).floats, stored.floats, "nothing was lost");
  await h.screenshot(page, "08-after-reload");
  const before = log.lines.length;
  await h.tapObject(page, finger, "PlayButton");
  await h.waitForObject(page, "MemorizeCountdown");
  const started = log.lines.slice(before).filter((l) => /LevelStarted/.test(l));
  assert.ok(started.length > 0 && started.every((l) => !/Level001\b/.test(l)),
    `the next round is not the sun again: ${started.join(" | ")}`);
  h.assertNoErrors(log);
});
