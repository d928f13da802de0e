// SPDX-License-Identifier: MIT
// page_test.mjs --- the offline page in headless Chromium, opened from disk
//
// Types every published vector into the page's fields and reads #password; checks the number
// forms the command line reads, the clock seed, the copy button, that nothing typed reaches the
// address, the history or the storage, and that the page asked for nothing but file: and data:
// URLs. Leaves a screenshot beside the page. Exit status 77: no Chromium here.
import { createHash } from "node:crypto";
import { existsSync, readFileSync, writeFileSync } from "node:fs";
import { basename, join } from "node:path";
import { pathToFileURL } from "node:url";
import { parseArgs } from "node:util";

import { Browser } from "./cdp_pipe.mjs";
import { readVectors, toHex } from "./vectors.mjs";

const { values: args } = parseArgs({
  options: {
    page: { type: "string" },
    package: { type: "string" },
    vectors: { type: "string" },
    chromium: { type: "string" },
    profile: { type: "string" },
    screenshot: { type: "string" },
    version: { type: "string" },
  },
});

if (!args.chromium || !existsSync(args.chromium)) {
  console.log("SKIP: chromium not found (Debian package chromium; scripts/install-deps.sh)");
  process.exit(77);
}

const { loadQuorvel } = await import(pathToFileURL(join(args.package, "quorvel.js")).href);
const q = await loadQuorvel();

const failures = [];
function check(name, ok, detail = "") {
  if (!ok) {
    failures.push(`${name}${detail ? `: ${detail}` : ""}`);
  }
}

// The checksum file beside the page is the one `sha256sum -c` reads.
const digest = createHash("sha256").update(readFileSync(args.page)).digest("hex");
check("quorvel.html.sha256 matches the page",
      readFileSync(`${args.page}.sha256`, "utf8") === `${digest}  ${basename(args.page)}\n`);

const browser = await Browser.launch(args.chromium, args.profile);
// A hang is a failure too, never a pass: give up after five minutes whatever happens.
const watchdog = setTimeout(() => {
  console.error(`page test did not finish\n${browser.stderr}`);
  browser.close().finally(() => process.exit(1));
}, 300000);

try {
  const page = await browser.openPage();
  const requests = [];
  const problems = [];
  page.on("Network.requestWillBeSent", (p) => requests.push(p.request.url));
  page.on("Network.webSocketCreated", (p) => requests.push(p.url));
  page.on("Runtime.exceptionThrown", (p) => problems.push(p.exceptionDetails.text));
  page.on("Log.entryAdded", (p) => {
    if (p.entry.level === "error") {
      problems.push(`${p.entry.source}: ${p.entry.text}`);
    }
  });
  page.on("Runtime.consoleAPICalled", (p) => {
    if (p.type === "error") {
      problems.push(`console: ${JSON.stringify(p.args.map((a) => a.value))}`);
    }
  });
  await page.send("Network.enable");
  await page.send("Runtime.enable");
  await page.send("Log.enable");
  await page.send("Page.enable");
  await page.send("Page.addScriptToEvaluateOnNewDocument", {
    source: `window.__violations = [];
      document.addEventListener("securitypolicyviolation",
        (e) => window.__violations.push(e.violatedDirective + " " + e.blockedURI));`,
  });

  const evaluate = async (expression) => {
    const { result, exceptionDetails } = await page.send("Runtime.evaluate", {
      expression, awaitPromise: true, returnByValue: true, userGesture: true,
    });
    if (exceptionDetails) {
      throw new Error(`${expression}: ${exceptionDetails.exception?.description ?? exceptionDetails.text}`);
    }
    return result.value;
  };

  const url = pathToFileURL(args.page).href;
  const loaded = new Promise((resolve) => page.on("Page.loadEventFired", resolve));
  await page.send("Page.navigate", { url });
  await loaded;
  let ready = false;
  for (let i = 0; i < 600 && !ready; ++i) {
    ready = await evaluate('document.documentElement.dataset.ready === "true"');
    if (!ready) {
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
  }
  if (!ready) {
    throw new Error(`the page did not get ready: ${problems.join("; ")}`);
  }
  const historyLength = await evaluate("history.length");

  // The fields: labelled visibly, no autocomplete or spell checking, the defaults.
  const fields = await evaluate(`["seed", "length", "phrase", "use", "layout"].map((id) => {
      const e = document.getElementById(id);
      const label = document.querySelector('label[for="' + id + '"]');
      const box = label ? label.getBoundingClientRect() : null;
      return { id, tag: e && e.tagName, type: e && e.type, autocomplete: e && e.getAttribute("autocomplete"),
               spellcheck: e && e.getAttribute("spellcheck"), label: label ? label.textContent.trim() : "",
               visible: !!box && box.width > 0 && box.height > 0, value: e && e.value, checked: e && e.checked };
    })`);
  for (const f of fields) {
    check(`#${f.id} exists`, f.tag === "INPUT", String(f.tag));
    check(`#${f.id} has a visible label`, f.label !== "" && f.visible, f.label);
    if (f.id !== "layout") {
      check(`#${f.id} is a text field`, f.type === "text", f.type);
      check(`#${f.id} autocomplete=off`, f.autocomplete === "off", f.autocomplete);
      check(`#${f.id} spellcheck=false`, f.spellcheck === "false", f.spellcheck);
    }
  }
  const byId = Object.fromEntries(fields.map((f) => [f.id, f]));
  check("length defaults to 8", byId.length.value === "8", byId.length.value);
  check("use defaults to the default set", byId.use.value === q.defaultUseString, byId.use.value);
  check("layout defaults to off", byId.layout.checked === false);
  check("the page shows the version",
        (await evaluate('document.getElementById("version").textContent')) === args.version);
  const policy = await evaluate(
    `document.querySelector('meta[http-equiv="Content-Security-Policy"]')?.content ?? ""`);
  check("policy denies by default", policy.includes("default-src 'none'"), policy);
  check("policy names no remote source", !/https?:|\*|'unsafe-inline'|'unsafe-eval'/.test(policy),
        policy);
  check("the page says how strong the passwords are",
        /2\s*31/.test(await evaluate("document.querySelector('.warning').textContent")));

  // Types text into a field as a user does: cleared, focused, then inserted as by a keyboard.
  const type = async (id, text) => {
    await evaluate(`{ const e = document.getElementById(${JSON.stringify(id)});
      e.value = ""; e.dispatchEvent(new Event("input", { bubbles: true })); e.focus(); }`);
    if (text !== "") {
      await page.send("Input.insertText", { text });
    }
  };
  const setLayout = (on) => evaluate(`{ const e = document.getElementById("layout");
      if (e.checked !== ${on}) e.click(); }`);
  const fill = async ({ seed, length, phrase, use, layout }) => {
    await type("seed", seed);
    await type("length", length);
    await type("phrase", phrase);
    await type("use", use);
    await setLayout(layout);
    return evaluate('document.getElementById("password").textContent');
  };

  const vectors = readVectors(args.vectors);
  for (const v of vectors) {
    const got = toHex(await fill({ seed: String(v.seed), length: String(v.length),
                                   phrase: v.phrase, use: v.use, layout: v.layout }));
    check(`vector at line ${v.line}`, got === v.hex, `${got} instead of ${v.hex}`);
  }

  // A password of control bytes (no allowed character) is shown with a note; others are not.
  const noteShown = async (v) => {
    await fill({ seed: String(v.seed), length: String(v.length), phrase: v.phrase, use: v.use,
                 layout: v.layout });
    return evaluate('!document.getElementById("password-note").hidden');
  };
  const empty = vectors.find((v) => /^(..)*?(0[0-9a-f]|1[0-9a-f]|20|7f)/.test(v.hex));
  check("a password of control bytes has a note", empty !== undefined && (await noteShown(empty)));
  check("a printable password has no note", !(await noteShown(vectors[0])));

  // Seeds and lengths as the command line reads them; each row must give the vector's password.
  const find = (test, what) => {
    const v = vectors.find(test);
    if (v === undefined) {
      throw new Error(`no vector with ${what}`);
    }
    return v;
  };
  const base = find((v) => v.length > 6 && v.length < 32 && v.seed > 8, "a middle length");
  const short = find((v) => v.length === 6, "length 6");
  const long = find((v) => v.length === 32, "length 32");
  const top = find((v) => v.seed === 2147483647, "seed 2147483647");
  const eight = find((v) => v.length === 8, "length 8");
  const forms = [
    [base, { seed: `0x${base.seed.toString(16)}` }],
    [base, { seed: `0X${base.seed.toString(16).toUpperCase()}` }],
    [base, { seed: `0${base.seed.toString(8)}` }],
    [base, { seed: ` +${base.seed}` }],
    [base, { seed: `${base.seed}abc` }],
    [top, { seed: "2147483648" }],
    [top, { seed: "99999999999999999999" }],
    [top, { seed: "0xFFFFFFFF" }],
    [eight, { length: "010" }],
    [eight, { length: "0x8" }],
    [eight, { length: "8.9" }],
    [short, { length: "0" }],
    [short, { length: "" }],
    [short, { length: "0b1000" }],
    [long, { length: "33" }],
    [long, { length: "-1" }],
    [long, { length: "0x7fffffff" }],
  ];
  for (const [v, change] of forms) {
    const typed = { seed: String(v.seed), length: String(v.length), phrase: v.phrase, use: v.use,
                    layout: v.layout, ...change };
    const got = toHex(await fill(typed));
    check(`typed ${JSON.stringify(change)} for line ${v.line}`, got === v.hex, got);
  }

  // A seed that reads as 0 takes the clock; the seed is shown and stays while other fields
  // change. "from the clock" writes the seed it chose into the field.
  const readState = () => evaluate(`({ used: document.getElementById("seed-used").textContent,
      source: document.getElementById("seed-source").textContent,
      seed: document.getElementById("seed").value,
      password: document.getElementById("password").textContent })`);
  for (const zero of ["", "0", "abc", "0b101", "-0"]) {
    await fill({ seed: zero, length: "8", phrase: "", use: q.defaultUseString, layout: false });
    const first = await readState();
    const used = Number(first.used);
    check(`seed "${zero}" takes the clock`, first.source !== "" && Number.isInteger(used), first.used);
    check(`seed "${zero}": the password is the shown seed's`,
          first.password === q.password(used >>> 0, 8, "", null, false), first.used);
    await type("phrase", "kept");
    const second = await readState();
    check(`seed "${zero}": the clock seed stays while typing`, second.used === first.used,
          `${first.used} then ${second.used}`);
    check(`seed "${zero}": the phrase counts`,
          second.password === q.password(used >>> 0, 8, "kept", null, false));
  }
  await fill({ seed: "42", length: "12", phrase: "Ab1", use: q.defaultUseString, layout: true });
  const before = await evaluate("Date.now()");
  await evaluate('document.getElementById("clock").click()');
  const after = await evaluate("Date.now()");
  const clocked = await readState();
  const chosen = Number(clocked.seed);
  check("from the clock writes a decimal seed", /^[0-9]+$/.test(clocked.seed), clocked.seed);
  let matches = false;
  for (let t = before; t <= after && !matches; ++t) {
    matches = q.clockSeed(Math.floor(t / 1000), t % 1000, false) === chosen;
  }
  check("from the clock uses the clock-seed formula", matches, `${clocked.seed} at ${before}..${after}`);
  check("from the clock shows the seed", clocked.used === clocked.seed && clocked.source === "",
        JSON.stringify(clocked));
  check("from the clock: the password is the seed's",
        clocked.password === q.password(chosen, 12, "Ab1", null, true));

  // Copy: the password goes to the browser's clipboard.
  await fill({ seed: "12345", length: "8", phrase: "", use: q.defaultUseString, layout: false });
  check("seed 12345 as in the README", (await readState()).password === "1P14MzK%");
  await page.send("Browser.grantPermissions", {
    permissions: ["clipboardReadWrite", "clipboardSanitizedWrite"],
  }).catch(() => {});
  await evaluate('document.getElementById("copy").click()');
  let status = "";
  for (let i = 0; i < 200 && status === ""; ++i) {
    status = await evaluate('document.getElementById("copy-status").textContent');
    if (status === "") {
      await new Promise((resolve) => setTimeout(resolve, 25));
    }
  }
  check("copy reports success", status === "Copied.", status);
  const copied = await evaluate("navigator.clipboard.readText()");
  check("copy puts the password on the clipboard", copied === "1P14MzK%", JSON.stringify(copied));

  const { data } = await page.send("Page.captureScreenshot", { format: "png" });
  writeFileSync(args.screenshot, Buffer.from(data, "base64"));

  // Nothing typed went anywhere.
  const traces = await evaluate(`({ href: location.href, history: history.length,
      local: localStorage.length, session: sessionStorage.length, cookie: document.cookie,
      violations: window.__violations })`);
  check("the address is unchanged", traces.href === url, traces.href);
  check("the history is unchanged", traces.history === historyLength, String(traces.history));
  check("nothing in localStorage", traces.local === 0, String(traces.local));
  check("nothing in sessionStorage", traces.session === 0, String(traces.session));
  check("no cookie", traces.cookie === "", traces.cookie);
  check("no policy violation", traces.violations.length === 0, traces.violations.join("; "));
  check("no error on the page", problems.length === 0, problems.join("; "));
  const foreign = requests.filter((r) => !r.startsWith("file:") && !r.startsWith("data:"));
  check("no request but file: and data:", foreign.length === 0, foreign.join(", "));
  check("the page itself was requested", requests.includes(url), requests.slice(0, 3).join(", "));

  if (failures.length > 0) {
    console.error(failures.join("\n"));
    console.error(`${failures.length} failures`);
    process.exitCode = 1;
  } else {
    console.log(`${vectors.length} published vectors through the page, ${forms.length} typed ` +
                `number forms, clock, copy, ${requests.length} requests (file: and data:): all pass;` +
                ` screenshot ${args.screenshot}`);
  }
} catch (error) {
  console.error(error);
  console.error(browser.stderr);
  process.exitCode = 1;
} finally {
  clearTimeout(watchdog);
  await browser.close();
}
