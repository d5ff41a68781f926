// SPDX-License-Identifier: MIT
// How light and quick the page is, in headless Debian chromium: its size
// gzipped, the time from navigation to the module being ready, and one
// Calculate (the median of many, in the page, with the defaults).
// Usage: node bench.mjs PAGE.html [RUNS] [SCREENSHOT.png]
import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { pathToFileURL } from "node:url";
import { gzipSync } from "node:zlib";
import { findChromium, withBrowser } from "./browser.mjs";

const pagePath = resolve(process.argv[2]);
const runs = Number(process.argv[3] || 20);
const screenshot = process.argv[4];
const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

const html = readFileSync(pagePath);
console.log(`page: ${html.length} bytes, ${gzipSync(html, { level: 9 }).length} gzipped`);

await withBrowser(findChromium(), async (browser) => {
  const ready = [], calculate = [];
  for (let i = 0; i < runs; ++i) {
    const page = await browser.newPage();
    await page.goto(pathToFileURL(pagePath).href);
    ready.push(await page.evaluate(() => window.ddsReady));  // ms since navigation began
    calculate.push(await page.evaluate(() => {
      const button = document.getElementById("calculate");
      const times = [];
      for (let j = 0; j < 50; ++j) {
        const start = performance.now();
        button.click();
        times.push(performance.now() - start);
      }
      times.sort((a, b) => a - b);
      return times[25];
    }));
    if (screenshot && i === 0) {
      await page.setViewport({ width: 900, height: 1100 });
      await page.screenshot({ path: screenshot });  // the top of the page, after Calculate
    }
    await page.close();
  }
  console.log(`ready:     median ${median(ready).toFixed(1)} ms over ${runs} loads`);
  console.log(`Calculate: median ${median(calculate).toFixed(3)} ms`);
});
