// SPDX-License-Identifier: MIT
// npm_package_test.mjs --- installs the packed tarball into a scratch project and checks it
//
// The package is installed as a user installs it (npm install ./quorvel-x.y.z.tgz, offline:
// it has no dependencies) and loaded by its name, then must reproduce every published vector
// and keep the argument rules of its interface. Loaded both ways, require("quorvel") and
// import, on every Node this machine has that the package's engines name (this one, Debian's
// /usr/bin/node, each node on PATH, and any --node given), it must reproduce the vectors
// again; require also where Node cannot require an ES module (Node 18, or a later one with
// --no-experimental-require-module), which takes the package's own CommonJS entry.
import { spawnSync } from "node:child_process";
import { createRequire } from "node:module";
import { existsSync, mkdirSync, readFileSync, realpathSync, rmSync, writeFileSync } from "node:fs";
import { delimiter, join } from "node:path";
import { pathToFileURL } from "node:url";
import { parseArgs } from "node:util";

import { readVectors, toHex } from "./vectors.mjs";

const { values: args } = parseArgs({
  options: {
    tarball: { type: "string" },
    npm: { type: "string" },
    vectors: { type: "string" },
    work: { type: "string" },
    version: { type: "string" },
    semver: { type: "string" },
    license: { type: "string" },
    node: { type: "string", multiple: true, default: [] },
  },
});

const failures = [];
function check(name, ok, detail = "") {
  if (!ok) {
    failures.push(`${name}${detail ? `: ${detail}` : ""}`);
  }
}

// A scratch project of its own, made afresh each run.
rmSync(args.work, { recursive: true, force: true });
mkdirSync(args.work, { recursive: true });
writeFileSync(join(args.work, "package.json"),
              JSON.stringify({ name: "quorvel-consumer", private: true, type: "module" }));
const install = spawnSync(args.npm, ["install", "--offline", "--no-audit", "--no-fund",
                                     args.tarball], { cwd: args.work, encoding: "utf8" });
if (install.status !== 0) {
  console.error(install.stdout, install.stderr);
  throw new Error(`npm install ${args.tarball} failed with status ${install.status}`);
}
writeFileSync(join(args.work, "consumer.mjs"), 'export { loadQuorvel } from "quorvel";\n');
const { loadQuorvel } = await import(pathToFileURL(join(args.work, "consumer.mjs")).href);
const q = await loadQuorvel();

const installed = JSON.parse(
  readFileSync(join(args.work, "node_modules", "quorvel", "package.json"), "utf8"));
check("package version", installed.version === args.semver, installed.version);
// The licence's notice travels with the package, word for word.
const packageDir = join(args.work, "node_modules", "quorvel");
check("LICENSE in the package", existsSync(join(packageDir, "LICENSE")) &&
      readFileSync(join(packageDir, "LICENSE"), "utf8") === readFileSync(args.license, "utf8"),
      "missing or not the project's LICENSE");
// Tools read a package's package.json through its exports.
let exportedManifest = null;
try {
  exportedManifest = createRequire(join(args.work, "consumer.mjs"))("quorvel/package.json");
} catch (error) {
  exportedManifest = String(error);
}
check("quorvel/package.json is exported", exportedManifest?.version === args.semver,
      String(exportedManifest));
check("q.version", q.version === args.version, q.version);

const vectors = readVectors(args.vectors);
for (const v of vectors) {
  const got = toHex(q.password(v.seed, v.length, v.phrase, v.use, v.layout));
  check(`vector at line ${v.line}`, got === v.hex, `${got} instead of ${v.hex}`);
}

// Literal passwords: the README's example, and seeds of 2^31 and above, which the vectors
// cannot hold (from test-vectors/model.py). Bit 31 of the seed never reaches a password.
const literals = [
  ["README example", [12345, 8], "1P14MzK%"],
  ["seed 0 used as given", [0, 8], "2c4MNK%!"],
  ["seed 2^31", [2147483648, 8], "2c4MNK%!"],
  ["seed 3000000000", [3000000000, 8], "4qXp.yZa"],
  ["largest seed", [4294967295, 8], "2HSA.cZZ"],
  ["largest seed, phrase, layout", [4294967295, 12, "Ab3", null, true], "MY5CjHSA.cZZ"],
];
for (const [name, call, expected] of literals) {
  const got = q.password(...call);
  check(name, got === expected, JSON.stringify(got));
}

// Each row: two calls that must give the same password, as the command line's rules make the
// two sets of inputs the same.
const D = q.defaultUseString;
const same = [
  ["null phrase is no phrase", [506, 9, null, D, false], [506, 9, "", D, false]],
  ["undefined phrase is no phrase", [506, 9, undefined, D, false], [506, 9, "", D, false]],
  ["null use-string is the default set", [506, 9, "x", null, false], [506, 9, "x", D, false]],
  ["omitted arguments are the defaults", [506, 9], [506, 9, "", D, false]],
  ["length 0 gives 6", [77, 0], [77, 6]],
  ["length 5 gives 6", [77, 5], [77, 6]],
  ["length 33 gives 32", [77, 33], [77, 32]],
  ["largest length gives 32", [77, 2147483647], [77, 32]],
  ["length -1 gives 32", [77, -1], [77, 32]],
  ["smallest length gives 32", [77, -2147483648], [77, 32]],
  ["phrase: a non-ASCII character ends it", [9, 12, "ab\u00e9cd"], [9, 12, "ab"]],
  ["phrase: an emoji ends it", [9, 12, "\u{1F511}cd"], [9, 12, ""]],
  ["phrase: a tab ends it", [9, 12, "ab\tcd"], [9, 12, "ab"]],
  ["phrase: a NUL ends it", [9, 12, "ab\0cd"], [9, 12, "ab"]],
  ["phrase: 19 characters count", [9, 24, "abcdefghijklmnopqrsTUVWXYZ"],
   [9, 24, "abcdefghijklmnopqrs"]],
  ["phrase: a megabyte long", [9, 24, "Q".repeat(1 << 20)], [9, 24, "Q".repeat(19)]],
  ["use: a non-ASCII character ends it", [9, 12, null, "abc\u00fcdef"], [9, 12, null, "abc"]],
  ["use: a line end ends it", [9, 12, null, "abc\ndef"], [9, 12, null, "abc"]],
  ["use: 127 characters count", [9, 12, null, "a".repeat(127) + "XYZ"],
   [9, 12, null, "a".repeat(127)]],
  ["use: blanks are ignored", [9, 12, null, " a b c "], [9, 12, null, "abc"]],
  ["use: only blanks is the empty set", [9, 12, null, "   "], [9, 12, null, ""]],
];
for (const [name, a, b] of same) {
  const left = q.password(...a);
  const right = q.password(...b);
  check(name, left === right, `${toHex(left)} and ${toHex(right)}`);
}
// An empty set is not the default set: its password is control bytes.
check("empty use-string is the empty set", q.password(9, 12, null, "") !== q.password(9, 12),
      "same as the default set");

// Arguments that must be refused rather than wrapped or guessed at.
const refused = [
  ["seed -1", RangeError, () => q.password(-1, 8)],
  ["seed 2^32", RangeError, () => q.password(4294967296, 8)],
  ["seed 1.5", RangeError, () => q.password(1.5, 8)],
  ["seed NaN", RangeError, () => q.password(NaN, 8)],
  ["seed Infinity", RangeError, () => q.password(Infinity, 8)],
  ["seed as text", TypeError, () => q.password("5", 8)],
  ["seed as BigInt", TypeError, () => q.password(5n, 8)],
  ["seed null", TypeError, () => q.password(null, 8)],
  ["seed missing", TypeError, () => q.password()],
  ["length 2^31", RangeError, () => q.password(5, 2147483648)],
  ["length -2^31 - 1", RangeError, () => q.password(5, -2147483649)],
  ["length 8.5", RangeError, () => q.password(5, 8.5)],
  ["length as text", TypeError, () => q.password(5, "8")],
  ["length as BigInt", TypeError, () => q.password(5, 8n)],
  ["length missing", TypeError, () => q.password(5)],
  ["phrase a number", TypeError, () => q.password(5, 8, 42)],
  ["use-string an array", TypeError, () => q.password(5, 8, null, ["a"])],
  ["layout as text", TypeError, () => q.password(5, 8, null, null, "true")],
  ["seconds 1.5", RangeError, () => q.clockSeed(1.5, 0, false)],
  ["seconds beyond 2^53", RangeError, () => q.clockSeed(2 ** 53, 0, false)],
  ["seconds 2^63 as BigInt", RangeError, () => q.clockSeed(2n ** 63n, 0, false)],
  ["seconds as text", TypeError, () => q.clockSeed("1", 0, false)],
  ["seconds missing", TypeError, () => q.clockSeed()],
  ["milliseconds 0.5", RangeError, () => q.clockSeed(1, 0.5, false)],
  ["milliseconds 2^31", RangeError, () => q.clockSeed(1, 2147483648, false)],
  ["milliseconds as text", TypeError, () => q.clockSeed(1, "5", false)],
  ["readNumber of a number", TypeError, () => q.readNumber(5)],
];
for (const [name, type, call] of refused) {
  let thrown = null;
  try {
    call();
  } catch (error) {
    thrown = error;
  }
  // The exact type: a TypeError is no RangeError, and neither may stand for the other.
  check(name, thrown !== null && thrown.constructor === type,
        thrown === null ? "nothing thrown" : String(thrown));
}

// The clock-seed formula on the values as given: the milliseconds plus bits 0..16 of the
// seconds shifted to bits 15..31, with bit 31 cleared; the milliseconds alone when easy.
const clockSeeds = [
  [[0, 0, false], 0],
  [[1, 5, false], 32773],
  [[1, 5, true], 5],
  [[65535, 999, false], 2147451879],
  [[65536, 7, false], 7],
  [[-1, 0, false], 2147450880],
  [[1766390400, 123, false], 2101346427],
  [[2n ** 40n + 1n, 5, false], 32773],
  [[-(2n ** 63n), 9, false], 9],
  [[123456789, 42, true], 42],
  [[0, -1, false], 4294967295],
  [[1, -1, false], 32767],
];
for (const [call, expected] of clockSeeds) {
  const got = q.clockSeed(...call);
  check(`clockSeed(${call.join(", ")})`, got === expected, String(got));
}

// The command line's number rule, as the wasm build's C library applies it (musl's strtoll,
// not glibc's): the same table as the native unit test, and the 0b prefix read as 0.
const numbers = [
  ["123", 123], ["0x7B", 123], ["0X7b", 123], ["0173", 123], ["018", 1], [" \t\n-5", -5],
  ["+7", 7], ["12abc", 12], ["abc", 0], ["0x", 0], ["", 0], ["2147483647", 2147483647],
  ["-2147483648", -2147483648], ["2147483648", 2147483647], ["0xFFFFFFFF", 2147483647],
  ["4294967295", 2147483647], ["-2147483649", -2147483648],
  ["99999999999999999999999", 2147483647], ["-99999999999999999999999", -2147483648],
  ["010", 8], ["0b101", 0], ["-0B1", 0], [" 0b1", 0], ["\u00a05", 0],
];
for (const [text, expected] of numbers) {
  const got = q.readNumber(text);
  check(`readNumber(${JSON.stringify(text)})`, got === expected, String(got));
}

// Each Node loads the package in a process of its own, by require or by import, and prints the
// password of every vector, the version and the file require took.
const child = join(args.work, "load.cjs");
writeFileSync(child, `"use strict";
const [how, callsFile] = process.argv.slice(2);
const calls = JSON.parse(require("node:fs").readFileSync(callsFile, "utf8"));
(async () => {
  const { loadQuorvel } = how === "require" ? require("quorvel") : await import("quorvel");
  const q = await loadQuorvel();
  process.stdout.write(JSON.stringify({
    entry: how === "require" ? require.resolve("quorvel") : null,
    version: q.version,
    passwords: calls.map((call) => q.password(...call)),
  }));
})();
`);
const callsFile = join(args.work, "calls.json");
writeFileSync(callsFile, JSON.stringify(vectors.map((v) => [v.seed, v.length, v.phrase, v.use,
                                                              v.layout])));
const engines = Number(/^>=(\d+)$/.exec(installed.engines?.node ?? "")?.[1]);
check("engines names a lowest Node", Number.isInteger(engines), installed.engines?.node);

function nodesOnPath() {
  return (process.env.PATH ?? "").split(delimiter).filter((folder) => folder !== "")
    .map((folder) => join(folder, "node")).filter((path) => existsSync(path));
}
const nodes = new Map(); // real path: the path it was found as
for (const path of [process.execPath, "/usr/bin/node", ...nodesOnPath(), ...args.node]) {
  if (existsSync(path) && !nodes.has(realpathSync(path))) {
    nodes.set(realpathSync(path), path);
  }
}
const tried = [];
for (const node of nodes.values()) {
  const version = spawnSync(node, ["--version"], { encoding: "utf8" }).stdout.trim();
  const major = Number(/^v(\d+)\./.exec(version)?.[1]);
  if (!(major >= engines)) {
    console.log(`${node} ${version}: below the package's engines, not tried`);
    continue;
  }
  const ways = [["import", []], ["require", []]];
  // Node 20.19 and 22.12 require ES modules themselves; this switch takes that away again.
  if (spawnSync(node, ["--no-experimental-require-module", "-e", ""]).status === 0) {
    ways.push(["require", ["--no-experimental-require-module"]]);
  }
  for (const [how, options] of ways) {
    const name = `${node} ${version} ${[...options, how].join(" ")}`;
    const run = spawnSync(node, [...options, child, how, callsFile],
                          { cwd: args.work, encoding: "utf8" });
    let result = null;
    try {
      result = JSON.parse(run.stdout);
    } catch {
      const error = run.stderr.split("\n").find((line) => /Error/.test(line)) ?? run.stderr;
      check(name, false, `status ${run.status}: ${error}`);
      continue;
    }
    const wrong = vectors.filter((v, i) => toHex(result.passwords[i]) !== v.hex);
    check(`${name}: every vector`, wrong.length === 0,
          `${wrong.length} differ, the first at line ${wrong[0]?.line}`);
    check(`${name}: version`, result.version === args.version, result.version);
    if (how === "require") {
      check(`${name}: the CommonJS entry`, result.entry?.endsWith("quorvel.cjs"), result.entry);
    }
    tried.push(`${version} ${[...options, how].join(" ")}`);
  }
}
console.log(`loaded by: ${tried.join("; ")}`);

if (failures.length > 0) {
  console.error(failures.join("\n"));
  console.error(`${failures.length} failures`);
  process.exit(1);
}
console.log(`${vectors.length} published vectors, ${literals.length + same.length + 1} rule rows, ` +
            `${refused.length} refusals, ${clockSeeds.length} clock seeds, ` +
            `${numbers.length} numbers: all pass`);
