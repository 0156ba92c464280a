"use strict";
// scratch (not committed): rAF callback start jitter on an empty page under throttle
const { launch, phonePage } = require("./harness");
(async () => {
  const browser = await launch(["--use-angle=swiftshader", "--enable-unsafe-swiftshader"]);
  for (const rate of [1, 4]) for (const busy of [0, 5, 12]) {
    const { context, page } = await phonePage(browser);
    await page.setContent("<canvas></canvas>");
    const cdp = await context.newCDPSession(page);
    await cdp.send("Emulation.setCPUThrottlingRate", { rate });
    const r = await page.evaluate(async (busy) => {
      const starts = [], stamps = [];
      await new Promise((done) => {
        const step = (t) => {
          starts.push(performance.now()); stamps.push(t);
          const end = performance.now() + busy; while (performance.now() < end) {}
          if (starts.length < 200) requestAnimationFrame(step); else done();
        };
        requestAnimationFrame(step);
      });
      const d = (a) => a.slice(1).map((v, i) => v - a[i]).sort((x, y) => x - y);
      const p = (a, q) => a[Math.ceil(a.length * q) - 1].toFixed(1);
      const s = d(starts), t = d(stamps);
      return `start interval p50 ${p(s, .5)} p95 ${p(s, .95)} max ${p(s, 1)} | rAF stamp p50 ${p(t, .5)} p95 ${p(t, .95)} late ${t.filter((v) => v > 25).length}`;
    }, busy);
    console.log(`throttle ${rate}, ${busy} ms busy a frame: ${r}`);
    await context.close();
  }
  await browser.close();
})();
