// SPDX-License-Identifier: MIT
// import_map_test.mjs --- the package README's browser example, as a user without a bundler
// runs it
//
// Installs the packed tarball into a scratch folder (npm install, offline), writes the README's
// HTML example there as index.html, serves the folder over HTTP on 127.0.0.1 (a port the system
// picks, for this run alone) and opens it in headless Chromium: the page must show the
// password the example's comment names, with no error. Exit status 77: no Chromium here.
import { spawnSync } from "node:child_process";
import { createReadStream, existsSync, mkdirSync, readFileSync, rmSync, statSync,
         writeFileSync } from "node:fs";
import { createServer } from "node:http";
import { extname, join, normalize, sep } from "node:path";
import { parseArgs } from "node:util";

import { Browser } from "./cdp_pipe.mjs";

const { values: args } = parseArgs({
  options: {
    tarball: { type: "string" },
    npm: { type: "string" },
    readme: { type: "string" },
    chromium: { type: "string" },
    profile: { type: "string" },
    work: { type: "string" },
  },
});

if (!args.chromium || !existsSync(args.chromium)) {
  console.log("SKIP: chromium not found (Debian package chromium; scripts/install-deps.sh)");
  process.exit(77);
}

const readme = readFileSync(args.readme, "utf8");
const example = /```html\n([\s\S]*?)```/.exec(readme);
const expected = example && /\/\/ (\S+)\n/.exec(example[1]);
if (!example || !expected) {
  console.error(`no HTML example with the password in a comment in ${args.readme}`);
  process.exit(1);
}

rmSync(args.work, { recursive: true, force: true });
mkdirSync(args.work, { recursive: true });
writeFileSync(join(args.work, "package.json"),
              JSON.stringify({ name: "quorvel-page", private: true, type: "module" }));
const install = spawnSync(args.npm, ["install", "--offline", "--no-audit", "--no-fund",
                                     args.tarball], { cwd: args.work, encoding: "utf8" });
if (install.status !== 0) {
  console.error(install.stdout, install.stderr);
  throw new Error(`npm install ${args.tarball} failed with status ${install.status}`);
}
writeFileSync(join(args.work, "index.html"), example[1]);

// A plain static server, as `python3 -m http.server` would be: files of the folder only.
const types = { ".html": "text/html", ".js": "text/javascript", ".mjs": "text/javascript",
                ".json": "application/json" };
const served = [];
const server = createServer((request, response) => {
  const path = decodeURIComponent(new URL(request.url, "http://localhost").pathname);
  const file = normalize(join(args.work, path.endsWith("/") ? `${path}index.html` : path));
  served.push(path);
  // Browsers ask for an icon by themselves; its 404 would be logged as a page error, and
  // whether it comes before the password shows depends on the machine's speed.
  if (path === "/favicon.ico") {
    response.writeHead(204).end();
    return;
  }
  if (!file.startsWith(args.work + sep) || !existsSync(file) || !statSync(file).isFile()) {
    response.writeHead(404).end();
    return;
  }
  response.writeHead(200, { "Content-Type": types[extname(file)] ?? "application/octet-stream" });
  createReadStream(file).pipe(response);
});
await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
const url = `http://127.0.0.1:${server.address().port}/`;

const failures = [];
const browser = await Browser.launch(args.chromium, args.profile, { serveLoopback: true });
// A hang is a failure too, never a pass: give up after two minutes whatever happens.
const watchdog = setTimeout(() => {
  console.error(`import map test did not finish\n${browser.stderr}`);
  browser.close().finally(() => process.exit(1));
}, 120000);
try {
  const page = await browser.openPage();
  const problems = [];
  page.on("Runtime.exceptionThrown", (p) => problems.push(p.exceptionDetails.text));
  page.on("Log.entryAdded", (p) => {
    if (p.entry.level === "error") {
      problems.push(`${p.entry.source}: ${p.entry.text}`);
    }
  });
  await page.send("Runtime.enable");
  await page.send("Log.enable");
  await page.send("Page.enable");
  const loaded = new Promise((resolve) => page.on("Page.loadEventFired", resolve));
  await page.send("Page.navigate", { url });
  await loaded;
  let shown = "";
  for (let i = 0; i < 200 && shown !== expected[1] && problems.length === 0; ++i) {
    const { result } = await page.send("Runtime.evaluate", {
      expression: "document.body ? document.body.textContent : ''", returnByValue: true,
    });
    shown = result.value;
    if (shown !== expected[1]) {
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
  }
  if (shown !== expected[1]) {
    failures.push(`the page shows ${JSON.stringify(shown)}, not ${expected[1]}`);
  }
  failures.push(...problems.map((p) => `page error: ${p}`));
  if (!served.includes("/node_modules/quorvel/quorvel_wasm.mjs")) {
    failures.push(`the module's WebAssembly was not loaded from the package: ${served}`);
  }
} finally {
  clearTimeout(watchdog);
  await browser.close();
  server.close();
}

if (failures.length > 0) {
  console.error(failures.join("\n"));
  process.exit(1);
}
console.log(`the README's import map example shows ${expected[1]} when served over HTTP ` +
            `(${served.length} requests)`);
