// SPDX-License-Identifier: MIT
// Drives the one-file page, opened from disk, in Debian's chromium as a user
// would: types the entries, presses Calculate (or Enter), and checks that each
// download link holds the very bytes the native dds-tables writes for the same
// texts, report.json included, which must be what dds-tables --report
// --format json prints; that a division by zero and an overflow show their
// messages and offer nothing; and that a calibration gives the clock and the
// calibration.json that dds-tables --calibrate gives.
// Usage: node drive.mjs PAGE.html NATIVE_DDS_TABLES
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { pathToFileURL } from "node:url";
import { findChromium, withBrowser } from "./browser.mjs";

const [pagePath, tables] = process.argv.slice(2).map((p) => resolve(p));
const chromium = findChromium();

let passed = 0, failed = 0;
function check(ok, what) {
  if (ok) passed++;
  else { failed++; console.error("FAIL: " + what); }
}

// What the native program writes for the texts: file name to bytes.
function nativeFiles(clock, ifText) {
  const dir = mkdtempSync(join(tmpdir(), "dds-native-"));
  try {
    execFileSync(tables, ["--quiet", "--c-header", "--clock", clock, "--if", ifText],
                 { cwd: dir, stdio: ["ignore", "ignore", "ignore"] });
    const files = {};
    for (const name of ["iftable.inc", "decades.inc", "dds_tables.h"]) {
      if (existsSync(join(dir, name))) files[name] = readFileSync(join(dir, name));
    }
    return files;
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

async function typeInto(page, id, text) {
  await page.click("#" + id, { clickCount: 3 });
  await page.keyboard.down("Control");
  await page.keyboard.press("a");
  await page.keyboard.up("Control");
  await page.keyboard.press("Backspace");
  if (text) await page.type("#" + id, text);
}

// What the native program prints for these arguments, as bytes.
const nativeOutput = (args) => execFileSync(tables, args, { stdio: ["ignore", "pipe", "ignore"] });

// The bytes behind each visible download link of the files.
async function offeredFiles(page) {
  return page.evaluate(async () => {
    const files = {};
    for (const [id, name] of [["iftable-link", "iftable.inc"], ["decades-link", "decades.inc"],
                              ["header-link", "dds_tables.h"], ["report-json-link", "report.json"]]) {
      const link = document.getElementById(id);
      if (link.parentElement.hidden || !link.getAttribute("href")) continue;
      const bytes = new Uint8Array(await (await fetch(link.href)).arrayBuffer());
      files[name] = Array.from(bytes);
    }
    return files;
  });
}

// The bytes behind a download link, or null without one.
async function linkBytes(page, id) {
  return page.evaluate(async (id) => {
    const link = document.getElementById(id);
    if (!link.getAttribute("href")) return null;
    return Array.from(new Uint8Array(await (await fetch(link.href)).arrayBuffer()));
  }, id);
}

const visible = (page, id) => page.$eval("#" + id, (e) => !e.hidden);

await withBrowser(chromium, async (browser) => {
  const page = await browser.newPage();
  await page.goto(pathToFileURL(pagePath).href);
  await page.evaluate(() => window.ddsReady);

  // The window's defaults, and its labels bound to the entries.
  check(await page.$eval("#clock", (e) => e.value) === "50", "the clock's default");
  check(await page.$eval("#if", (e) => e.value) === "10.7", "the IF's default");
  check(await page.$eval("label[for=clock]", (e) => e.textContent) === "DDS Clock [MHz]:", "clock label");
  check(await page.$eval("label[for=if]", (e) => e.textContent) === "IF [MHz]:", "IF label");

  const cases = [
    ["50", "10.7", "click"],         // the defaults
    ["50", "75", "enter"],           // a wrapped IF word, and Enter in the IF entry
    ["180", "0", "click"],           // an IF of 0: no iftable.inc
    ["5O MHz", "IF=10,7", "click"],  // junk around the numbers, read as the window reads it
    ["180", "0,455", "enter"],       // a comma for the point
    ["4294.967296", "0.0000025", "click"],  // 1 Hz steps: the IF word's tie goes to even
    ["\u224850", "10.7", "click"],  // a character beyond Latin-1, quoted in report.json's warning
  ];
  for (const [clock, ifText, how] of cases) {
    const name = `'${clock}' / '${ifText}'`;
    await typeInto(page, "clock", clock);
    await typeInto(page, "if", ifText);
    if (how === "enter") await page.keyboard.press("Enter");
    else await page.click("#calculate");
    const offered = await offeredFiles(page);
    const expected = nativeFiles(clock, ifText);
    expected["report.json"] = nativeOutput(["--report", "--format", "json", "--clock", clock,
                                            "--if", ifText]);
    check(!(await visible(page, "error")) && await visible(page, "report"), `${name}: no report`);
    check(JSON.stringify(Object.keys(offered).sort()) === JSON.stringify(Object.keys(expected).sort()),
          `${name}: offers ${Object.keys(offered)}, dds-tables writes ${Object.keys(expected)}`);
    for (const [file, bytes] of Object.entries(expected)) {
      check(offered[file] && Buffer.from(offered[file]).equals(bytes), `${name}: ${file} differs`);
    }
    if (clock === "5O MHz") {
      check((await page.$eval("#warnings", (e) => e.textContent))
              .includes('The clock "5O MHz" was read as 5 MHz: "O" was ignored.'),
            "the junk case's warning is shown");
    }
  }

  // Faults: the message, and nothing to download.
  // The same words as dds-tables and the window give.
  for (const [clock, message] of [
    ["", 'The clock "" has no digits: floating-point division by zero.'],
    ["1" + "0".repeat(400),
     `The clock "1${"0".repeat(39)}..." (401 digits) is too large: floating-point overflow.`]]) {
    await typeInto(page, "clock", clock);
    await typeInto(page, "if", "10.7");
    await page.click("#calculate");
    check(await visible(page, "error"), `clock '${clock.slice(0, 20)}': no error shown`);
    check(await page.$eval("#error", (e) => e.textContent) === message, `the message for '${clock.slice(0, 20)}'`);
    check(Object.keys(await offeredFiles(page)).length === 0 && !(await visible(page, "files")),
          `clock '${clock.slice(0, 20)}': files offered`);
  }

  // Calibrations: calibration.json is what dds-tables --calibrate prints, a
  // warning of its own included; a set frequency the firmware cannot tune to
  // is an error, and then nothing is offered.
  for (const [clock, set, measured] of [["50", "7", "14"], ["180", "14.074", "14.0734088"]]) {
    await typeInto(page, "clock", clock);
    await typeInto(page, "set", set);
    await typeInto(page, "measured", measured);
    await page.click("#calibrate");
    const json = nativeOutput(["--calibrate", "--format", "json", "--clock", clock, "--set", set,
                               "--measured", measured]);
    const offeredJson = await linkBytes(page, "calibration-json-link");
    check(offeredJson && Buffer.from(offeredJson).equals(json),
          `calibration.json for ${clock} / ${set} / ${measured} differs`);
  }
  await typeInto(page, "set", "0.000015");
  await page.click("#calibrate");
  check(await visible(page, "calibration-error") && !(await visible(page, "calibration")) &&
        (await linkBytes(page, "calibration-json-link")) === null,
        "a set frequency of 15 Hz: no error, or a calibration offered");

  // The clock dds-tables --calibrate gives, and its use.
  await typeInto(page, "clock", "50");
  await typeInto(page, "set", "7");
  await typeInto(page, "measured", "7.0001225");
  await page.click("#calibrate");
  const native = JSON.parse(nativeOutput(["--calibrate", "--format", "json", "--clock", "50",
                                          "--set", "7", "--measured", "7.0001225"]));
  check(await page.$eval("#calibration-mhz", (e) => e.textContent) === native.clock_mhz, "the calibrated clock");
  await page.click("#use-clock");
  check(await page.$eval("#clock", (e) => e.value) === native.clock_mhz, "Use this clock");
  const offered = await offeredFiles(page);
  const expected = nativeFiles(native.clock_mhz, "10.7");
  check(Buffer.from(offered["decades.inc"] || []).equals(expected["decades.inc"]),
        "decades.inc at the calibrated clock");
});

console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
