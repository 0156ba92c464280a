// What putImageData costs on a canvas the size of the phone page's game screen (1080 x 2337) in Debian's
// headless chromium with the CPU throttled as in the web benchmark: one call's own cost against its
// pixels' (the rule that hands a frame's damaged rectangles over as one bounding box or one call each), for
// the 2D context's plain options and with its desynchronized and willReadFrequently hints. A report, not a
// test: run by scripts/web-bench.sh --put-cost. Medians and p95 of 40 frames, the second of two rounds.
"use strict";
const { launch, phonePage } = require("./harness");

const THROTTLE = Number(process.env.MEMODRAW_BENCH_THROTTLE || 4);
const CONTEXTS = [{ alpha: false }, { alpha: false, desynchronized: true }, { alpha: false, willReadFrequently: true }];
// [x, y, w, h] rectangles handed over in one frame.
const SHAPES = {
  "whole canvas": [[0, 0, 1080, 2337]],
  "8 bands 1080 x 60": Array.from({ length: 8 }, (_, i) => [0, i * 280, 1080, 60]),
  "their bounding box": [[0, 0, 1080, 7 * 280 + 60]],
  "2 rects 200 x 200 far apart": [[100, 100, 200, 200], [700, 2000, 200, 200]],
  "their bounding box ": [[100, 100, 800, 2100]],
  "4 rects 100 x 100 side by side": [[400, 1000, 100, 100], [520, 1000, 100, 100], [400, 1120, 100, 100], [520, 1120, 100, 100]],
  "their bounding box  ": [[400, 1000, 220, 220]],
  "32 rects 8 x 8": Array.from({ length: 32 }, (_, i) => [i * 30, 1000, 8, 8]),
  "1 rect 8 x 8": [[0, 1000, 8, 8]],
};

async function main() {
  const browser = await launch();
  for (const options of CONTEXTS) {
    const { context, page } = await phonePage(browser);
    await page.setContent('<canvas id="c" style="width:390px;height:844px"></canvas>');
    const cdp = await context.newCDPSession(page);
    await cdp.send("Emulation.setCPUThrottlingRate", { rate: THROTTLE });
    const rows = await page.evaluate(async ({ options, shapes }) => {
      const canvas = document.getElementById("c");
      canvas.width = 1080;
      canvas.height = 2337;
      const ctx = canvas.getContext("2d", options);
      const image = new ImageData(1080, 2337);
      for (let i = 0; i < image.data.length; i += 4) { image.data[i] = i & 255; image.data[i + 3] = 255; }
      const frame = () => new Promise((r) => requestAnimationFrame(r));
      const at = (a, q) => [...a].sort((x, y) => x - y)[Math.ceil(a.length * q) - 1].toFixed(2);
      const out = [];
      for (let round = 0; round < 2; round++) {
        for (const [name, rects] of Object.entries(shapes)) {
          const work = [];
          await frame();
          for (let f = 0; f < 40; f++) {
            await frame();
            const t0 = performance.now();
            for (const [x, y, w, h] of rects) ctx.putImageData(image, 0, 0, x, y, w, h);
            work.push(performance.now() - t0);
          }
          const pixels = rects.reduce((n, r) => n + r[2] * r[3], 0);
          if (round === 1) out.push(`| ${name.trim()} | ${rects.length} | ${pixels} | ${at(work, 0.5)} / ${at(work, 0.95)} |`);
        }
      }
      return out;
    }, { options, shapes: SHAPES });
    console.log(`\nputImageData, ${THROTTLE}x CPU throttle, context ${JSON.stringify(options)}; ms, p50 / p95\n`);
    console.log("| rectangles | calls | pixels | ms |\n|---|---|---|---|");
    for (const r of rows) console.log(r);
    await context.close();
  }
  await browser.close();
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
