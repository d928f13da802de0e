// SPDX-License-Identifier: MIT
// vectors.mjs --- reads the published vectors (test-vectors/passwords.tsv)
import { readFileSync } from "node:fs";

const Columns = ["seed", "length", "layout", "phrase", "use", "password", "password_hex"];

// Rows as { line, seed, length, layout, phrase, use, hex }. Fields are taken verbatim: blanks
// at either end belong to the value.
export function readVectors(path) {
  const rows = [];
  let header = null;
  readFileSync(path, "latin1").split("\n").forEach((raw, index) => {
    const line = raw.endsWith("\r") ? raw.slice(0, -1) : raw;
    if (line === "" || line.startsWith("#")) {
      return;
    }
    const fields = line.split("\t");
    if (header === null) {
      header = fields;
      if (header.join("\t") !== Columns.join("\t")) {
        throw new Error(`${path}: unexpected columns ${header.join(",")}`);
      }
      return;
    }
    if (fields.length !== Columns.length) {
      throw new Error(`${path}:${index + 1}: ${fields.length} fields`);
    }
    const [seed, length, layout, phrase, use, , hex] = fields;
    rows.push({ line: index + 1, seed: Number(seed), length: Number(length),
                layout: layout === "1", phrase, use, hex });
  });
  if (rows.length === 0) {
    throw new Error(`${path}: no rows`);
  }
  return rows;
}

// The password's bytes in lower-case hexadecimal, as the vectors' last column writes them.
export function toHex(text) {
  return Array.from(text, (c) => c.charCodeAt(0).toString(16).padStart(2, "0")).join("");
}
