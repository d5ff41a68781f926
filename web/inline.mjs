// SPDX-License-Identifier: MIT
// Makes the one-file page: the template with the module's JavaScript and its
// .wasm, gzipped and in base64, in place of their placeholders. The gzip is
// made without a time stamp, so the same module always makes the same page.
// Usage: node inline.mjs page.html dds_web.js dds_web.wasm OUTPUT.html
import { readFileSync, writeFileSync } from "node:fs";
import { gzipSync } from "node:zlib";

const [template, module, wasm, output] = process.argv.slice(2);
const script = readFileSync(module, "utf8");
if (script.includes("</script")) {
  console.error(`${module} holds </script, which would end the page's script early`);
  process.exit(1);
}
const packed = gzipSync(readFileSync(wasm), { level: 9 }).toString("base64");
const page = readFileSync(template, "utf8");
for (const placeholder of ["/*@DDS_MODULE@*/", "@DDS_WASM@"]) {
  if (page.split(placeholder).length !== 2) {
    console.error(`${template} must hold ${placeholder} once`);
    process.exit(1);
  }
}
// Functions as replacements, so that no "$" in the module is taken for a pattern.
writeFileSync(output, page.replace("/*@DDS_MODULE@*/", () => script).replace("@DDS_WASM@", () => packed));
