// SPDX-License-Identifier: MIT
// make_page.mjs --- joins the module, its wrapper and the page's script into one HTML file
//
// The page is one file that works opened from disk: the WebAssembly module (with its binary as
// a data: URI), the wrapper and the page's own script become one inline module script. The
// policy admits exactly that script and that style by their SHA-256, WebAssembly compiled from
// them, and the data: URI the module loads its binary from; nothing else.
import { createHash } from "node:crypto";
import { readFileSync, writeFileSync } from "node:fs";
import { basename } from "node:path";
import { parseArgs } from "node:util";

import { replaceOnce, wrapperBody } from "./wrapper.mjs";

const { values: args } = parseArgs({
  options: {
    module: { type: "string" },
    wrapper: { type: "string" },
    template: { type: "string" },
    script: { type: "string" },
    style: { type: "string" },
    version: { type: "string" },
    out: { type: "string" },
  },
});

const read = (path) => readFileSync(path, "utf8");
const sha256 = (text) => createHash("sha256").update(text, "utf8").digest("base64");

const moduleText = replaceOnce(read(args.module), "export default Module;",
                               "const createModule = Module;", args.module);
const script = [moduleText, wrapperBody(args.wrapper), read(args.script)].join("\n");
const style = read(args.style);
if (/<\/script/i.test(script) || /<\/style/i.test(style)) {
  throw new Error("the script or the style would end its element early");
}

const policy = [
  "default-src 'none'",
  `script-src 'sha256-${sha256(script)}' 'wasm-unsafe-eval'`,
  `style-src 'sha256-${sha256(style)}'`,
  "connect-src data:",
  "base-uri 'none'",
  "form-action 'none'",
].join("; ");

let page = read(args.template);
for (const [key, value] of [["@CSP@", policy], ["@STYLE@", style], ["@SCRIPT@", script]]) {
  page = replaceOnce(page, key, value, args.template);
}
page = page.replaceAll("@VERSION@", () => args.version);
writeFileSync(args.out, page);
const digest = createHash("sha256").update(page, "utf8").digest("hex");
writeFileSync(`${args.out}.sha256`, `${digest}  ${basename(args.out)}\n`);
