// SPDX-License-Identifier: MIT
// Makes the one-file page: the template with the module's JavaScript, its
// .wasm packed by xz in LZMA's .lzma format, and the unpacker's .wasm, both
// in base64, in place of their placeholders. The same module always makes
// the same page: xz packs the same bytes the same way.
// Usage: node inline.mjs XZ page.html dds_web.js dds_web.wasm unlzma.wasm OUTPUT.html
import { execFileSync } from "node:child_process";
import { readFileSync, writeFileSync } from "node:fs";

const [xz, template, module, wasm, unpacker, output] = process.argv.slice(2);
const fail = (message) => {
  console.error(`inline.mjs: ${message}`);
  process.exit(1);
};
const script = readFileSync(module, "utf8");
if (script.includes("</script")) fail(`${module} holds </script, which would end the page's script early`);
const bytes = readFileSync(wasm);
// Literal context of 4 bits and no position bits: the smallest for this
// module (the unpacker takes lc + lp <= 4). xz writes the size as unknown; the unpacker reads it from the
// header, so it goes there (8 bytes, little-endian, from byte 5).
const packed = execFileSync(xz, ["--format=lzma", "--lzma1=preset=9e,lc=4,lp=0,pb=0", "--stdout"],
                            { input: bytes, maxBuffer: 1 << 30 });
packed.writeBigUInt64LE(BigInt(bytes.length), 5);
// The page's own comments are for its maintainers: its lines that hold
// nothing but a comment go, in its style and its scripts, and so do the
// blanks that indent its lines (the page holds no text whose lines' blanks
// count: no <pre> text, no template literal of several lines). The
// module's script goes in after.
const page = readFileSync(template, "utf8")
  .replace(/^[ \t]*\/\/.*\n/gm, "")
  .replace(/^[ \t]*\/\*(?!@)[^]*?\*\/[ \t]*\n/gm, "")
  .replace(/^[ \t]+/gm, "");
const parts = { "/*@DDS_MODULE@*/": script, "@DDS_WASM@": packed.toString("base64"),
                "@DDS_UNLZMA@": readFileSync(unpacker).toString("base64") };
let made = page;
for (const [placeholder, text] of Object.entries(parts)) {
  if (page.split(placeholder).length !== 2) fail(`${template} must hold ${placeholder} once`);
  made = made.replace(placeholder, () => text);  // a function: no "$" in the text is a pattern
}
writeFileSync(output, made);
