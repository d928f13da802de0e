// SPDX-License-Identifier: MIT
// make_commonjs.mjs --- the package's CommonJS entry, quorvel.cjs, made from quorvel.js
//
// require("quorvel") must work on every Node the package names, also where Node cannot require
// an ES module (Node 18, or a later one with that switched off). The entry is the wrapper's own
// code over the generator built as a CommonJS module, quorvel_wasm.cjs: only the lines that
// import the generator and export loadQuorvel differ.
import { writeFileSync } from "node:fs";
import { parseArgs } from "node:util";

import { wrapperBody } from "./wrapper.mjs";

const { values: args } = parseArgs({
  options: { wrapper: { type: "string" }, out: { type: "string" } },
});

writeFileSync(args.out, [
  "// SPDX-License-Identifier: MIT",
  "// quorvel.cjs --- quorvel.js as a CommonJS module, made by web/tools/make_commonjs.mjs",
  '"use strict";',
  'const createModule = require("./quorvel_wasm.cjs");',
  wrapperBody(args.wrapper),
  "module.exports = { loadQuorvel };",
  "",
].join("\n"));
