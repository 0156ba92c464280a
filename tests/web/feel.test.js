// Sound and settings on a phone-sized page: the audio context starts at the first touch, as browsers require,
// and a hidden page suspends it; the settings panel's switches are stored at once and kept over a reload.
"use strict";
const { test, before, after } = require("node:test");
const assert = require("node:assert/strict");
const h = require("./harness");

let browser;
before(async () => { browser = await h.launch(); });
after(async () => { await browser?.close(); });

const audioState = (page) => page.evaluate(() => window.Module?.memodrawAudio?.state ?? "none");

test("sound starts at the first touch and the settings survive a reload", async () => {
  const { context, page, log } = await h.phonePage(browser);
  await h.open(page);
  const finger = await h.Finger.on(page);
  await h.waitForObject(page, "MenuTutorialCloseButton");
  await page.waitForTimeout(1200);
  await h.tapObject(page, finger, "MenuTutorialCloseButton");
  await h.until("the audio context running after a touch", async () => (await audioState(page)) === "running");

  await page.waitForTimeout(600);
  await h.tapObject(page, finger, "SettingsButton");
  await h.waitForObject(page, "SettingsPanel");
  await h.screenshot(page, "feel-settings");
  await h.tapObject(page, finger, "SoundToggle");
  await h.tapObject(page, finger, "VibrationToggle");
  const stored = await h.until("the settings stored", async () => {
    const s = await h.storedProgress(page);
    return s && s.ints && s.ints.SOUND_OFF === 1 && s.ints.VIBRATION_OFF === 1 ? s : null;
  });
  assert.equal(stored.ints.MUSIC_OFF, undefined, "music stays on");
  await h.tapObject(page, finger, "SettingsCloseButton");
  await page.waitForTimeout(300);
  assert.equal(await h.find(page, "SettingsPanel"), null, "the panel is closed");

  // A hidden page suspends the sound.
  await page.evaluate(() => {
    Object.defineProperty(document, "hidden", { configurable: true, get: () => true });
    document.dispatchEvent(new Event("visibilitychange"));
  });
  await h.until("the audio context suspended", async () => (await audioState(page)) === "suspended");

  await page.reload();
  await h.waitStarted(page);
  const again = await h.storedProgress(page);
  assert.equal(again.ints.SOUND_OFF, 1);
  assert.equal(again.ints.VIBRATION_OFF, 1);
  h.assertNoErrors(log);
  await context.close();
});
