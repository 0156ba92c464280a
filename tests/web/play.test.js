// The onboarding played with a finger on a phone-sized page: the first round from the main menu to the end
// screen with a reload in the middle of the onboarding, then all three rounds and a reload after them.
"use strict";
const { test, before, after } = require("node:test");
const assert = require("node:assert/strict");
const h = require("./harness");
const config = require("../../assets/data/GameConfig.json");

let browser;
before(async () => { browser = await h.launch(); });
after(async () => { await browser?.close(); });

// Rows over each onboarding shape in the game's screen pixels (1080 x 1920, origin bottom-left).
const SUN = { x0: 240, x1: 840, dx: 40, y0: 520, y1: 1375, dy: 45 };
const ICECREAM = { x0: 300, x1: 780, dx: 40, y0: 480, y1: 1425, dy: 45 };
// The same rows with a faster finger, three times the distance between moves: the game draws straight
// between the positions it sees, so the rows are as covered, with fewer touch events (each one costs the
// browser tens of milliseconds here, which would make three rounds long).
const fast = (shape) => ({ ...shape, dx: shape.dx * 3 });

// The end screen's scene buttons wait out the shared cooldown before a tap.
const COOLDOWN_MS = 600;

// A fresh page on its first launch, past the menu's guide over the main menu; scene buttons wait a second
// after start.
async function pastTheMenuGuide(page, finger, [tutorialShot, menuShot]) {
  await h.waitForObject(page, "MenuTutorialCloseButton");
  await page.waitForTimeout(1200);
  await h.screenshot(page, tutorialShot + "-menu-tutorial");
  await h.tapObject(page, finger, "MenuTutorialCloseButton");
  await page.waitForTimeout(400);
  assert.equal(await h.find(page, "MenuTutorial"), null, "the guide is gone");
  await h.screenshot(page, menuShot + "-main-menu");
}

function assertStoredMatch(stored, key, round) {
  assert.ok(stored.floats && key in stored.floats, `${key} is stored`);
  assert.ok(Math.abs(stored.floats[key] - round.match) <= 0.0005,
    `the stored ${key} ${stored.floats[key]} is the one shown (${round.percent})`);
}

test("a finger plays the first onboarding round, and the progress survives a reload", async () => {
  const { context, page, log } = await h.phonePage(browser);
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
  await pastTheMenuGuide(page, finger, ["01", "02"]);

  await h.tapObject(page, finger, "PlayButton");
  let scrolled = false;
  let secondFinger = null;
  const round = await h.playRound(page, finger, {
    shape: SUN,
    shot: "03-sun",
    between: async (i, path) => {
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
    },
  });
  assert.equal(scrolled, false, "the page neither scrolls nor zooms during the drag");
  const debug = await page.evaluate(() => window.memodrawDebug);
  assert.equal(debug.pointerCancels, 0, "the browser never takes the touch over (pointercancel)");
  assert.equal(secondFinger, 1, "the second finger was seen and ignored");
  const vibrations = await page.evaluate(() => window.vibrations);
  assert.ok(vibrations.length > 0, "drawing on the shape gives haptic pops");
  assert.ok(vibrations.every((ms) => ms === 50), "each pop is 50 ms");
  assert.ok(round.match > 0, `a drawing over the shape scores (${round.percent})`);

  const stored = await h.storedProgress(page);
  assert.ok(stored, "progress is in local storage");
  assert.equal(stored.ints.HAS_PLAYED_MENU_TUTORIAL, 1);
  assertStoredMatch(stored, "MATCH_LEVEL_1_0_0", round);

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
  await context.close();
});

test("a finger plays the three onboarding rounds, and a reload opens the level list with them completed",
  async () => {
    const { context, page, log } = await h.phonePage(browser);
    await h.open(page);
    const finger = await h.Finger.on(page);
    await pastTheMenuGuide(page, finger, ["20", "21"]);
    await h.tapObject(page, finger, "PlayButton");

    // The sun (level 1, one piece), then the ice cream's two pieces (level 2, one column of two rows).
    const rounds = [
      { shape: fast(SUN), shot: "22-sun", key: "MATCH_LEVEL_1_0_0" },
      { shape: fast(ICECREAM), shot: "23-icecream-top", key: "MATCH_LEVEL_2_0_0" },
      { shape: fast(ICECREAM), shot: "24-icecream-bottom", key: "MATCH_LEVEL_2_1_0" },
    ];
    for (const [i, r] of rounds.entries()) {
      r.result = await h.playRound(page, finger, r);
      assert.ok(r.result.match > 0, `${r.shot}: a drawing over the shape scores (${r.result.percent})`);
      assertStoredMatch(await h.storedProgress(page), r.key, r.result);
      const last = i === rounds.length - 1;
      // Onboarding goes on with the next piece; the last round ends it and leads to the menu instead.
      assert.equal(!!(await h.find(page, "NextLevelButton")), !last, `${r.shot}: the next level button`);
      assert.equal(!!(await h.find(page, "MenuButton")), last, `${r.shot}: the menu button`);
      assert.equal(await h.find(page, "TryAgainButton"), null, `${r.shot}: no try again in the onboarding`);
      if (!last) {
        await page.waitForTimeout(COOLDOWN_MS);
        await h.tapObject(page, finger, "NextLevelButton");
        // A new game scene: its end screen's buttons are hidden until that round ends.
        await h.until("the next round's scene", async () => !(await h.find(page, "NextLevelButton")), 10000);
      }
    }

    // A reload after the onboarding opens the level list (the menu shows it only once every onboarding
    // piece is completed), its cards and counters from the stored matches.
    const stored = await h.storedProgress(page);
    await page.reload();
    await h.waitStarted(page);
    await h.waitForObject(page, "LevelSelectMenu");
    await page.waitForTimeout(1200);
    assert.equal(await h.find(page, "MainMenu"), null, "no main menu once the onboarding is over");
    assert.equal(await h.find(page, "MenuTutorial"), null, "no menu guide");
    assert.deepEqual((await h.storedProgress(page)).floats, stored.floats, "nothing was lost");
    for (const r of rounds) assertStoredMatch(stored, r.key, r.result);
    assert.ok(await h.find(page, "LevelItem_1"), "the sun's card");
    assert.ok(await h.find(page, "LevelItem_2"), "the ice cream's card");
    // Stars of the best matches, by the game's thresholds: the sun's card (the first) counts its own, out of
    // three, and the list's counter all of them.
    const stars = (m) => (m >= config.m_Threshold3Stars ? 3 : m >= config.m_Threshold2Stars ? 2
      : m >= config.m_Threshold1Star ? 1 : 0);
    const each = rounds.map((r) => stars(stored.floats[r.key]));
    assert.equal(await h.text(page, "StarsProgression"), `${each[0]}/3`, "the sun card's stars");
    assert.equal(await h.text(page, "LevelSelectStarCounter"), String(each.reduce((a, b) => a + b)),
      "the level list's star counter");
    await h.screenshot(page, "25-level-list-after-reload");
    h.assertNoErrors(log);
    await context.close();
  });
