// SPDX-License-Identifier: MIT
// Debian's chromium, headless, for the page's drive and its benchmark: found
// on PATH (or named by CHROMIUM), driven by puppeteer-core, which brings no
// browser of its own.
import { accessSync, constants, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { delimiter, join } from "node:path";

// Ends the process when the browser or puppeteer-core is missing: a failure
// where CI runs (which installs both: chromium by apt, the rest by npm ci in
// web/), a skip (exit status 77) elsewhere.
function missing(what) {
  console.error(process.env.CI ? `FAIL: ${what} missing in CI` : `SKIP: ${what} not found`);
  process.exit(process.env.CI ? 1 : 77);
}

export function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || "").split(delimiter)) {
    for (const name of ["chromium", "chromium-browser"]) {
      try {
        accessSync(join(dir, name), constants.X_OK);
        return join(dir, name);
      } catch {}
    }
  }
  return missing("chromium");
}

// Starts the browser with a profile of its own and no network chatter; runs
// `body(browser)`, then closes it and removes the profile.
export async function withBrowser(chromium, body) {
  let puppeteer;
  try {
    puppeteer = (await import("puppeteer-core")).default;
  } catch {
    missing("puppeteer-core (npm ci in web/)");
  }
  const profile = mkdtempSync(join(tmpdir(), "dds-chromium-"));
  const args = ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", "--allow-file-access-from-files"];
  // Chromium's sandbox will not start as root; users are not root.
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({ executablePath: chromium, headless: true, args,
                                           userDataDir: profile });
  try {
    return await body(browser);
  } finally {
    await browser.close();
    rmSync(profile, { recursive: true, force: true });
  }
}
