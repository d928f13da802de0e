// SPDX-License-Identifier: MIT
// wrapper.mjs --- the wrapper quorvel.js without its module lines, for the files made from it
//
// The page and the package's CommonJS entry both hold the wrapper's code next to the generator
// module it uses, so each takes out the wrapper's import of that module and the export of
// loadQuorvel, and supplies both itself.
import { readFileSync } from "node:fs";

// Replaces exactly one occurrence, so that a change in what emscripten writes (or in the
// wrapper) stops the build instead of leaving a file that does not load. Slices rather than
// String.replace, whose replacement text would interpret the "$" sequences in the module's code.
export function replaceOnce(text, what, by, where) {
  const first = text.indexOf(what);
  if (first < 0 || text.indexOf(what, first + 1) >= 0) {
    throw new Error(`${where}: expected exactly one "${what}"`);
  }
  return text.slice(0, first) + by + text.slice(first + what.length);
}

// The wrapper's code, expecting createModule to be defined before it and defining
// loadQuorvel.
export function wrapperBody(path) {
  const text = replaceOnce(readFileSync(path, "utf8"),
                           'import createModule from "./quorvel_wasm.mjs";', "", path);
  return replaceOnce(text, "export async function loadQuorvel", "async function loadQuorvel",
                     path);
}
