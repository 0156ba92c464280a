// The page around the game: loading, the sharp letterboxed canvas, both builds, the installable offline
// app, pausing when hidden, and saves that cannot be read or written.
"use strict";
const { test, before, after } = require("node:test");
const assert = require("node:assert/strict");
const h = require("./harness");

let browser;
before(async () => { browser = await h.launch(); });
after(async () => { await browser?.close(); });

// Backing store of the canvas for a CSS size: devicePixelRatio, capped so that the game area is at most
// 1080 pixels wide. The game area takes the page's portrait aspect from 9:16 to 9:21.
function gameHeight(cssW, cssH) {
  return Math.min(2520, Math.max(1920, Math.round((1080 * cssH) / cssW)));
}
function expectedBacking(cssW, cssH, dpr) {
  const refH = gameHeight(cssW, cssH);
  const areaH = Math.min(cssH, (cssW * refH) / 1080);
  const s = Math.min(dpr, refH / areaH);
  return { width: Math.round(cssW * s), height: Math.round(cssH * s) };
}

async function canvasSize(page) {
  return page.evaluate(() => {
    const c = document.getElementById("canvas");
    const r = c.getBoundingClientRect();
    return { width: c.width, height: c.height, cssW: r.width, cssH: r.height, left: r.left, top: r.top,
      innerW: innerWidth, innerH: innerHeight, dpr: devicePixelRatio };
  });
}

test("the page loads without console errors and the canvas fills the viewport, sharp", async () => {
  const cases = [
    { name: "phone", device: {}, rotateTo: { width: 844, height: 390 } },
    { name: "small tablet at 2x", device: { viewport: { width: 600, height: 960 }, deviceScaleFactor: 2 } },
    { name: "window at 1x", device: { viewport: { width: 800, height: 600 }, deviceScaleFactor: 1,
      isMobile: false, hasTouch: false } },
  ];
  for (const c of cases) {
    const { context, page, log } = await h.phonePage(browser, { device: c.device });
    await h.open(page);
    let s = await canvasSize(page);
    assert.deepEqual([s.left, s.top, s.cssW, s.cssH], [0, 0, s.innerW, s.innerH], `${c.name}: fills the viewport`);
    assert.deepEqual({ width: s.width, height: s.height }, expectedBacking(s.cssW, s.cssH, s.dpr), c.name);
    if (c.name === "phone") {
      await h.screenshot(page, "10-canvas-phone");
      // A 19.5:9 phone is filled: no bars above or below the game.
      const edges = await page.evaluate(() => {
        const c = document.getElementById("canvas");
        const ctx = c.getContext("2d");
        return [ctx.getImageData(c.width >> 1, 1, 1, 1).data, ctx.getImageData(c.width >> 1, c.height - 2, 1, 1).data]
          .map((d) => [d[0], d[1], d[2]]);
      });
      for (const e of edges) assert.notDeepEqual(e, [20, 20, 28], "no letterbox bar at the top or the bottom");
    }
    if (c.rotateTo) {
      const frames = await page.evaluate(() => window.memodrawFrames());
      await page.setViewportSize(c.rotateTo);
      const want = expectedBacking(c.rotateTo.width, c.rotateTo.height, s.dpr);
      await h.until("the canvas to follow the rotation", async () => {
        s = await canvasSize(page);
        return s.width === want.width && s.height === want.height;
      }, 5000);
      // An idle screen runs no frames, but a turn redraws it.
      await h.nextFrame(page, 2);
      assert.ok((await page.evaluate(() => window.memodrawFrames())) > frames, "the turn runs frames");
      await h.screenshot(page, "11-canvas-landscape");
    }
    h.assertNoErrors(log);
    await context.close();
  }
});

test("a phone held sideways is asked to turn upright; a desktop window is not", async () => {
  const rotateShown = (page) =>
    page.evaluate(() => getComputedStyle(document.getElementById("rotate")).display !== "none");
  const { context, page, log } = await h.phonePage(browser);
  await h.open(page);
  assert.equal(await rotateShown(page), false, "upright: the game");
  await page.setViewportSize({ width: 844, height: 390 });
  await h.until("the request to turn upright", () => rotateShown(page), 5000);
  assert.equal(await page.evaluate(() => document.getElementById("rotate").innerText.trim()),
    "Turn your phone upright to play");
  await h.screenshot(page, "12-turn-upright");
  await page.setViewportSize({ width: 390, height: 844 });
  await h.until("the game again", async () => !(await rotateShown(page)), 5000);
  h.assertNoErrors(log);
  await context.close();

  const desk = await h.phonePage(browser, { device: { viewport: { width: 800, height: 600 }, deviceScaleFactor: 1,
    isMobile: false, hasTouch: false } });
  await h.open(desk.page);
  assert.equal(await rotateShown(desk.page), false, "a landscape window with a mouse plays");
  h.assertNoErrors(desk.log);
  await desk.context.close();
});

// The browser's safe-area insets (a notch above, a home indicator below), set as a phone's browser reports
// them through env(safe-area-inset-*): the top and bottom controls move in by them, the centre stays.
test("the top and bottom controls keep to the browser's safe area; the page stays filled", async () => {
  const { context, page, log } = await h.phonePage(browser);
  await h.open(page);
  const place = async () => ({
    gear: await h.waitForObject(page, "SettingsButton"),
    play: await h.find(page, "PlayButton"),
    frame: await h.find(page, "PictureFrame"),
    canvas: await canvasSize(page),
  });
  const plain = await place();
  const cdp = await context.newCDPSession(page);
  const inset = async (insets) => {
    try {
      await cdp.send("Emulation.setSafeAreaInsetsOverride", { insets });
    } catch (e) {
      // A browser without the override: the same values straight on the page's probe.
      await page.evaluate(({ top, bottom }) => {
        const probe = document.getElementById("safe-area");
        probe.style.paddingTop = top === undefined ? "" : top + "px";
        probe.style.paddingBottom = bottom === undefined ? "" : bottom + "px";
      }, insets);
    }
  };
  await inset({ top: 47, bottom: 34 });
  await h.until("the gear to move below the notch", async () =>
    (await h.find(page, "SettingsButton")).y - plain.gear.y > 40, 5000);
  await h.nextFrame(page, 2);
  const safe = await place();
  assert.ok(Math.abs(safe.gear.y - plain.gear.y - 47) <= 1, `the gear ${plain.gear.y} -> ${safe.gear.y}`);
  assert.equal(safe.gear.x, plain.gear.x);
  assert.ok(Math.abs(plain.play.y - safe.play.y - 34) <= 1, `the play button ${plain.play.y} -> ${safe.play.y}`);
  assert.deepEqual(safe.frame, plain.frame, "the picture stays centred");
  assert.deepEqual(safe.canvas, plain.canvas, "the canvas still fills the page");
  await h.screenshot(page, "13-safe-area");

  await inset({});
  await h.until("the gear back at the top", async () =>
    Math.abs((await h.find(page, "SettingsButton")).y - plain.gear.y) < 0.5, 5000);
  h.assertNoErrors(log);
  await context.close();
});

test("the loading screen shows the download's progress", async () => {
  const { context, page, log } = await h.phonePage(browser);
  let release;
  const held = new Promise((r) => { release = r; });
  await page.route("**/memodraw.data", async (route) => {
    const response = await route.fetch();
    await held;
    await route.fulfill({ response });
  });
  await page.goto(h.BASE);
  const shown = await h.until("progress on the loading screen", () => page.evaluate(() => {
    const l = document.getElementById("loading");
    const v = Number(l.getAttribute("aria-valuenow"));
    return getComputedStyle(l).display !== "none" && v > 0 && v < 100 ? v : 0;
  }), 10000);
  assert.ok(shown > 0 && shown < 100);
  await h.screenshot(page, "00-loading");
  release();
  await h.waitStarted(page);
  await h.until("the loading screen to go", () => page.evaluate(() =>
    getComputedStyle(document.getElementById("loading")).display === "none"), 5000);
  h.assertNoErrors(log);
  await context.close();
});

test("a browser without wasm SIMD gets the plain build", async () => {
  const { context, page, log } = await h.phonePage(browser);
  await h.open(page, "?simd=0");
  assert.equal(await page.evaluate(() => window.Module.variant), "plain");
  await h.waitForObject(page, "MainMenu");
  h.assertNoErrors(log);
  await context.close();
});

test("the app is installable: manifest and icons", async () => {
  const { context, page, log } = await h.phonePage(browser);
  await h.open(page);
  const m = await page.evaluate(async () => {
    const link = document.querySelector('link[rel="manifest"]');
    const manifest = await (await fetch(link.href)).json();
    const icons = [];
    for (const icon of manifest.icons) {
      const bytes = new Uint8Array(await (await fetch(new URL(icon.src, link.href))).arrayBuffer());
      const view = new DataView(bytes.buffer);
      icons.push({ sizes: icon.sizes, png: `${view.getUint32(16)}x${view.getUint32(20)}` });
    }
    return { manifest, icons };
  });
  assert.equal(m.manifest.name, "MemoDraw");
  assert.equal(m.manifest.display, "standalone");
  assert.equal(m.manifest.orientation, "portrait");
  assert.match(m.manifest.theme_color, /^#[0-9a-f]{6}$/i);
  assert.deepEqual(m.icons, [{ sizes: "192x192", png: "192x192" }, { sizes: "512x512", png: "512x512" }]);
  h.assertNoErrors(log);
  await context.close();
});

test("after the first visit the game starts offline", async () => {
  const { context, page, log } = await h.phonePage(browser);
  await h.open(page);
  // The service worker takes over, and the program and content the page downloaded are in its cache.
  await h.until("the service worker to control the page", () =>
    page.evaluate(() => !!navigator.serviceWorker.controller), 15000);
  await h.until("the offline cache", () => page.evaluate(async () => {
    const build = await (await fetch("build.json")).json();
    const cache = await caches.open("memodraw-" + build.id);
    const names = ["index.html", "shell.js", "memodraw.js", "memodraw.wasm", "memodraw.data", "memodraw.data.js"];
    for (const n of names) if (!(await cache.match(n))) return false;
    return true;
  }), 15000);

  await context.setOffline(true);
  const fromNetwork = [];
  page.on("response", (r) => { if (!r.fromServiceWorker()) fromNetwork.push(r.url()); });
  await page.reload();
  await h.waitStarted(page);
  await h.waitForObject(page, "MainMenu");
  assert.deepEqual(fromNetwork, [], "everything came from the offline cache");
  await h.screenshot(page, "12-offline-start");
  h.assertNoErrors(log, [/ERR_INTERNET_DISCONNECTED/]);
  await context.close();
});

test("an idle screen runs no game frames, and a tap still answers at once", async () => {
  const { context, page, log } = await h.phonePage(browser);
  await h.open(page);
  await h.waitForObject(page, "MenuTutorialCloseButton");
  const frames = () => page.evaluate(() => window.memodrawFrames());
  // The menu settles (the guide comes in), then nothing moves.
  let last = -1;
  await h.until("the menu to settle", async () => {
    const now = await frames();
    const settled = now === last;
    last = now;
    return settled;
  }, 10000, 500);
  await h.nextFrame(page, 60);
  assert.equal(await frames(), last, "a second of browser frames runs no game frame");
  const shown = await page.screenshot();
  await h.tapObject(page, await h.Finger.on(page), "MenuTutorialCloseButton");
  assert.ok((await frames()) > last, "the tap runs frames");
  await h.until("the guide to close", async () => !(await h.find(page, "MenuTutorialCloseButton")), 2000);
  assert.ok(!shown.equals(await page.screenshot()), "the canvas shows the change");
  h.assertNoErrors(log);
  await context.close();
});

test("a hidden page pauses the game and showing it resumes", async () => {
  const { context, page, log } = await h.phonePage(browser);
  await h.open(page);
  const setHidden = (hidden) => page.evaluate((hide) => {
    Object.defineProperty(document, "hidden", { configurable: true, get: () => hide });
    Object.defineProperty(document, "visibilityState", { configurable: true, get: () => (hide ? "hidden" : "visible") });
    document.dispatchEvent(new Event("visibilitychange"));
  }, hidden);
  await setHidden(true);
  await h.nextFrame(page);
  const frames = await page.evaluate(() => window.memodrawFrames());
  await page.waitForTimeout(300);
  assert.equal(await page.evaluate(() => window.memodrawFrames()), frames, "no frames while hidden");
  await setHidden(false);
  await h.nextFrame(page, 3);
  assert.ok((await page.evaluate(() => window.memodrawFrames())) > frames, "frames again once shown");
  const events = await page.evaluate(() => window.memodrawDebug.events);
  assert.deepEqual(events.filter((e) => e === "paused" || e === "resumed"), ["paused", "resumed"]);
  h.assertNoErrors(log);
  await context.close();
});

test("a damaged save is kept aside, reported once, and the game starts afresh", async () => {
  const { context, page, log } = await h.phonePage(browser);
  const damaged = '{"format": 1, "ints": {"GAMES_PLAYED": "three"}, "floats": {}}';
  await page.addInitScript((text) => {
    if (!sessionStorage.getItem("seeded")) {
      sessionStorage.setItem("seeded", "1");
      localStorage.setItem("memodraw.store", text);
    }
  }, damaged);
  await h.open(page);
  await h.waitForObject(page, "MenuTutorialCloseButton"); // a first launch again
  assert.equal(await page.evaluate(() => localStorage.getItem("memodraw.store.corrupt")), damaged);
  // The first save replaces the damaged item.
  await page.waitForTimeout(1200);
  await h.tapObject(page, await h.Finger.on(page), "MenuTutorialCloseButton");
  await h.until("a save", async () => (await h.storedProgress(page))?.ints?.HAS_PLAYED_MENU_TUTORIAL === 1, 5000);
  assert.deepEqual(log.errors, [
    "[Store] cannot read local storage item memodraw.store (int \"GAMES_PLAYED\" is not an int); kept it as " +
      "memodraw.store.corrupt; starting empty (progress is kept for this visit only)",
  ]);
  await context.close();
});

test("storage that cannot be written reports one error, and the game goes on", async () => {
  const { context, page, log } = await h.phonePage(browser);
  await page.addInitScript(() => {
    window.failedSaves = 0;
    Storage.prototype.setItem = function (key) {
      if (key === "memodraw.store") window.failedSaves++;
      throw new DOMException("The quota has been exceeded.", "QuotaExceededError");
    };
  });
  await h.open(page);
  const finger = await h.Finger.on(page);
  await page.waitForTimeout(1200);
  await h.tapObject(page, finger, "MenuTutorialCloseButton"); // a save
  await page.waitForTimeout(700);
  await h.tapObject(page, finger, "PlayButton"); // a round starts: more saves
  await h.waitForObject(page, "MemorizeCountdown");
  await page.waitForTimeout(500);
  const frames = await page.evaluate(() => window.memodrawFrames());
  await h.nextFrame(page, 3);
  assert.ok((await page.evaluate(() => window.memodrawFrames())) > frames, "the game goes on");
  assert.ok((await page.evaluate(() => window.failedSaves)) >= 2, "several saves failed");
  assert.equal(log.errors.length, 1, log.errors.join("\n"));
  assert.match(log.errors[0], /^\[Store\] save failed: cannot write local storage item memodraw\.store: QuotaExceededError/);
  await context.close();
});

test("a second tab says the game is open in the other one and starts once that one is closed", async () => {
  const first = await h.phonePage(browser);
  await h.open(first.page);
  await first.page.waitForTimeout(1200);
  await h.tapObject(first.page, await h.Finger.on(first.page), "MenuTutorialCloseButton"); // a save
  await h.until("a save", async () => (await h.storedProgress(first.page))?.ints?.HAS_PLAYED_MENU_TUTORIAL === 1,
    5000);
  const stored = await first.page.evaluate(() => localStorage.getItem("memodraw.store"));

  const second = await h.phonePage(browser, { context: first.context });
  await second.page.goto(h.BASE);
  await second.page.waitForFunction(() => window.memodrawDebug && window.memodrawDebug.openElsewhere === true);
  assert.match(await second.page.textContent("#status"), /open in another tab/);
  await second.page.waitForTimeout(1000);
  assert.equal(await second.page.evaluate(() => window.memodrawFrames()), 0, "the second tab does not play");
  assert.equal(await second.page.evaluate(() => localStorage.getItem("memodraw.store")), stored);
  await h.screenshot(second.page, "second-tab");

  await first.page.close();
  await h.waitStarted(second.page);
  // It starts with the first tab's progress: no menu tutorial again.
  await second.page.waitForTimeout(1200);
  assert.equal(await h.find(second.page, "MenuTutorialCloseButton"), null);
  h.assertNoErrors(first.log);
  h.assertNoErrors(second.log);
  await first.context.close();
});

test("a save of a newer version is left as it is: the game plays without saving", async () => {
  const { context, page, log } = await h.phonePage(browser);
  const newer = '{"format": 2, "levels": {"1": [0.9, 0.8]}}';
  await page.addInitScript((text) => {
    if (!sessionStorage.getItem("seeded")) {
      sessionStorage.setItem("seeded", "1");
      localStorage.setItem("memodraw.store", text);
    }
  }, newer);
  await h.open(page);
  await page.waitForTimeout(1200);
  await h.tapObject(page, await h.Finger.on(page), "MenuTutorialCloseButton"); // would save
  await page.waitForTimeout(500);
  assert.equal(await page.evaluate(() => localStorage.getItem("memodraw.store")), newer);
  assert.equal(await page.evaluate(() => localStorage.getItem("memodraw.store.corrupt")), null);
  assert.deepEqual(log.errors, [
    "[Store] local storage item memodraw.store was saved by a newer version of the game (store format 2); " +
      "playing without saving, so that it stays as it is (progress is kept for this visit only)",
  ]);
  await context.close();
});
