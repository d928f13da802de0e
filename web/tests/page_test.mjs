// SPDX-License-Identifier: MIT
// page_test.mjs --- the offline page in headless Chromium, opened from disk
//
// Types every published vector into the page's fields and reads #password; checks the number
// forms the command line reads, the clock seed, the lines that say how a field was read, the
// copy, clear and read-aloud buttons, the layout on a phone and a desktop, an accessibility
// check (axe-core) in the light and the dark scheme, the page without JavaScript, that nothing
// typed reaches the address, the history or the storage, and that the page asked for nothing
// but file: and data: URLs. Leaves screenshots of both schemes beside the page. Exit status 77: no Chromium here, or no axe-core (after every
// other check passed).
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
    screenshots: { type: "string" },
    axe: { type: "string" },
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
  page.on("Runtime.exceptionThrown", (p) => problems.push(
    p.exceptionDetails.exception?.description ?? p.exceptionDetails.text));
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

  // Copy: the password goes to the browser's clipboard, and the page says it stays there.
  await fill({ seed: "12345", length: "8", phrase: "", use: q.defaultUseString, layout: false });
  check("seed 12345 as in the README", (await readState()).password === "1P14MzK%");
  await page.send("Browser.grantPermissions", {
    permissions: ["clipboardReadWrite", "clipboardSanitizedWrite"],
  }).catch(() => {});
  const statusText = () => evaluate('document.getElementById("copy-status").textContent');
  // Waits until the copy status is the expected one, or gives up and returns what it is.
  const waitStatus = async (expected) => {
    let text = "";
    for (let i = 0; i < 200; ++i) {
      text = await statusText();
      if (expected.test(text)) {
        break;
      }
      await new Promise((resolve) => setTimeout(resolve, 25));
    }
    return text;
  };
  const clipboard = () => evaluate("navigator.clipboard.readText()");
  await evaluate('document.getElementById("copy").click()');
  let status = await waitStatus(/^Copied\./);
  check("copy reports success and says the password stays on the clipboard",
        status === "Copied. The password stays on the clipboard until something else is copied.",
        status);
  check("copy puts the password on the clipboard", (await clipboard()) === "1P14MzK%");
  const clearButton = () => evaluate(`({ hidden: document.getElementById("clear").hidden,
      text: document.getElementById("clear").textContent })`);
  check("after copy, clearing is offered",
        JSON.stringify(await clearButton()) ===
            JSON.stringify({ hidden: false, text: "Clear the clipboard in 30 s" }),
        JSON.stringify(await clearButton()));

  // Clearing: the page's timers are recorded and run at once, so the test need not wait 30 s.
  await evaluate(`{ window.__delays = []; const real = window.__realTimeout = window.setTimeout;
      window.setTimeout = (f, ms, ...rest) => {
        window.__delays.push(ms); return real(f, 0, ...rest); }; }`);
  await evaluate('document.getElementById("clear").click()');
  status = await waitStatus(/^Clipboard cleared\.$/);
  check("clear after copy empties the clipboard",
        status === "Clipboard cleared." && (await clipboard()) === "", status);
  check("the clipboard is cleared after 30 s",
        (await evaluate("window.__delays")).includes(30000),
        JSON.stringify(await evaluate("window.__delays")));
  check("once cleared, clearing is no longer offered", (await clearButton()).hidden);
  // A page in the background may not write the clipboard: it says so and leaves it as it was.
  await evaluate('document.getElementById("copy").click()');
  await waitStatus(/^Copied\./);
  await evaluate(`document.hasFocus = () => false; document.getElementById("clear").click()`);
  status = await waitStatus(/^Could not/);
  check("clearing from the background says it could not",
        status === "Could not clear the clipboard: the page was not in front. It holds the " +
                   "password until something else is copied.", status);
  check("clearing from the background leaves the clipboard", (await clipboard()) === "1P14MzK%");
  check("after a failed clear, clearing is offered again", !(await clearButton()).hidden);
  // Cancelling: the second press keeps the clipboard, and the button keeps its place and focus.
  // The timer is held, never run.
  await evaluate(`{ delete document.hasFocus; window.setTimeout = () => 0;
      document.getElementById("clear").focus(); document.getElementById("clear").click(); }`);
  check("clear, while set, offers to cancel",
        (await clearButton()).text === "Do not clear the clipboard", (await clearButton()).text);
  await evaluate('document.getElementById("clear").click()');
  check("cancel keeps the clipboard, and focus stays on the button",
        (await statusText()).startsWith("The clipboard will not be cleared") &&
            (await evaluate('document.activeElement.id')) === "clear" &&
            (await clipboard()) === "1P14MzK%",
        await statusText());
  await evaluate("window.setTimeout = window.__realTimeout");

  // The password is named and never read out while typing: no live region holds it, and the
  // read-aloud line is empty until asked for.
  const { root } = await page.send("DOM.getDocument");
  const { nodeId } = await page.send("DOM.querySelector",
                                     { nodeId: root.nodeId, selector: "#password" });
  const { nodes } = await page.send("Accessibility.getPartialAXTree",
                                    { nodeId, fetchRelatives: false });
  const passwordNode = nodes[0] ?? {};
  const live = (passwordNode.properties ?? []).find((p) => p.name === "live");
  check("the password's accessible name is Password", passwordNode.name?.value === "Password",
        JSON.stringify(passwordNode.name));
  check("the password is not a live region", live === undefined || live.value.value === "off",
        JSON.stringify(live));
  const spokenText = () => evaluate('document.getElementById("spoken").textContent');
  const livePassword = () => evaluate(`{ const p = document.getElementById("password").textContent;
      Array.from(document.querySelectorAll('[aria-live]:not([aria-live="off"]), [role=status], ' +
          '[role=alert], [role=log], output:not([aria-live="off"])'))
        .filter((e) => e.textContent.includes(p)).map((e) => e.id || e.tagName) }`);
  await type("seed", "12345");
  check("typing reads nothing aloud",
        (await spokenText()) === "" && (await livePassword()).length === 0,
        JSON.stringify(await livePassword()));
  await evaluate('document.getElementById("read").click()');
  let spoken = "";
  for (let i = 0; i < 250 && spoken === ""; ++i) {
    spoken = await spokenText();
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
  check("Read password spells it out",
        spoken === "Password, 8 characters: 1, capital P, 1, 4, capital M, z, capital K, percent.",
        spoken);
  await type("phrase", "x");
  check("a new password silences the old one", (await spokenText()) === "");

  // Lines beside the fields say how a value was read when that differs from what was typed;
  // the password shown is still the one the program makes of it.
  const readLines = () => evaluate(`Object.fromEntries(
    ["seed", "length", "phrase", "use"].map((id) => {
      const e = document.getElementById(id + "-read");
      return [id, e.getClientRects().length > 0 ? e.textContent : ""]; }))`);
  const plain = { seed: "12345", length: "8", phrase: "", use: q.defaultUseString, layout: false };
  const Errno34 = "the program would stop with errno=34 here";
  const readAs = [
    [{ length: "100" }, "length", "100 → 32, the longest."],
    [{ length: "abc" }, "length", "abc → 6, the shortest."],
    [{ length: "" }, "length", "nothing → 6, the shortest."],
    [{ length: "3" }, "length", "3 → 6, the shortest."],
    [{ length: "-1" }, "length", "-1 → 32, the longest."],
    [{ length: "0x10" }, "length", "0x10 → 16."],
    [{ length: "08" }, "length", "08 → 6, the shortest."],
    [{ length: "99999999999" }, "length", `99999999999 → 32, the longest; ${Errno34}.`],
    [{ length: "0x100000000" }, "length", `0x100000000 → 32, the longest; ${Errno34}.`],
    [{ seed: "99999999999" }, "seed", `Read as 2147483647, the largest seed; ${Errno34}.`],
    [{ seed: "0xFFFFFFFF" }, "seed", `Read as 2147483647, the largest seed; ${Errno34}.`],
    [{ seed: " -99999999999" }, "seed", `Read as -2147483648, the smallest seed; ${Errno34}.`],
    [{ seed: "020000000000" }, "seed", `Read as 2147483647, the largest seed; ${Errno34}.`],
    [{ seed: "-5" }, "seed", 'The program takes an argument that starts with - as an option; ' +
                             'to give it this seed, put a blank before it, in quotes: " -5".'],
    [{ phrase: "abcdefghijklmnopqrstuvw" }, "phrase",
     "Only the first 19 characters count; the other 4 are left out."],
    [{ phrase: "abcé123" }, "phrase",
     "Only the first 3 characters count: character 4 is not a printable ASCII character, so it " +
     "and all after it are left out."],
    [{ use: "abc\u00e9def" }, "use",
     'Only the first 3 characters are used: character 4, "é" (U+00E9), is not a printable ASCII ' +
     "character, so it and all after it are dropped."],
    [{ use: "xyz\u0007" }, "use",
     "Only the first 3 characters are used: character 4, U+0007, is not a printable ASCII " +
     "character, so it and all after it are dropped."],
    [{ use: "x".repeat(130) }, "use",
     "Only the first 127 characters are used; the other 3 are dropped."],
    // One character, or none, is counted in the singular.
    [{ phrase: "abcdefghijklmnopqrst" }, "phrase",
     "Only the first 19 characters count; the other 1 is left out."],
    [{ phrase: "a\u00e9" }, "phrase",
     "Only the first character counts: character 2 is not a printable ASCII character, so it " +
     "and all after it are left out."],
    [{ phrase: "\u00e9abc" }, "phrase",
     "No character counts: character 1 is not a printable ASCII character, so it and all after " +
     "it are left out."],
    [{ use: "x\u00e9" }, "use",
     'Only the first character is used: character 2, "é" (U+00E9), is not a printable ASCII ' +
     "character, so it and all after it are dropped."],
    [{ use: "\u00e9xyz" }, "use",
     'No character is used: character 1, "é" (U+00E9), is not a printable ASCII character, so ' +
     "it and all after it are dropped."],
    [{ use: "x".repeat(128) }, "use",
     "Only the first 127 characters are used; the other 1 is dropped."],
  ];
  // Typed as read, these give no line.
  const plainForms = [{ seed: "2147483647" }, { seed: " 12345" }, { seed: "0x7fffffff" },
                      { seed: "017777777777" }, { seed: " -2147483648" },
                      { length: "32" }, { length: "6" }, { length: " 12" },
                      { phrase: "abcdefghijklmnopqrs" }, { use: "x".repeat(127) }];
  const expectLines = async (change, expected, name) => {
    const typed = { ...plain, ...change };
    const shownPassword = await fill(typed);
    const lines = await readLines();
    check(`${name}: the lines`, JSON.stringify(lines) === JSON.stringify(expected),
          JSON.stringify(lines));
    // The password is the program's for what it reads: q.password reads as the program does.
    const seedValue = q.readNumber(typed.seed);
    check(`${name}: the password`,
          shownPassword === q.password(seedValue >>> 0, q.readNumber(typed.length), typed.phrase,
                                       typed.use, false), toHex(shownPassword));
  };
  const none = { seed: "", length: "", phrase: "", use: "" };
  await expectLines({}, none, "plain input");
  for (const [change, id, line] of readAs) {
    await expectLines(change, { ...none, [id]: line }, `typed ${JSON.stringify(change)}`);
    await expectLines({}, none, `after ${JSON.stringify(change)}, plain input`);
  }
  for (const change of plainForms) {
    await expectLines(change, none, `typed ${JSON.stringify(change)}`);
  }
  // Characters a keyboard does not type, set as a paste would.
  const pastes = [
    ["use", "ab\u0001c", "character 3, U+0001, is not"],
    ["use", "ab\u007fc", "character 3, U+007F, is not"],
    ["use", "ab\u0080c", "character 3, U+0080, is not"],
    ["use", "ab~ c", ""],
    ["phrase", "ab\u007fc", "Only the first 2 characters count: character 3 is not"],
    ["phrase", "ab\tc", "Only the first 2 characters count: character 3 is not"],
    ["phrase", "~ ~", ""],
  ];
  for (const [id, value, expected] of pastes) {
    const line = await evaluate(`{ const e = document.getElementById(${JSON.stringify(id)});
        e.value = ${JSON.stringify(value)}; e.dispatchEvent(new Event("input", { bubbles: true }));
        document.getElementById(${JSON.stringify(`${id}-read`)}).textContent }`);
    check(`pasted ${JSON.stringify(value)} into #${id}`,
          expected === "" ? line === "" : line.includes(expected), line);
  }

  // The layout: a 32-character password and a 10-digit seed fit at every width; on a phone the
  // labels stand above their fields and every control is at least 44 px tall.
  const axeSource = args.axe && existsSync(args.axe) ? readFileSync(args.axe, "utf8") : null;
  let axeVersion = "";
  if (axeSource !== null) {
    await evaluate(axeSource);
    axeVersion = await evaluate("axe.version");
  }
  // A tablet: wide enough for labels beside the fields, and a touch screen.
  const widths = [
    { width: 320, height: 640, phone: true, touch: true },
    { width: 390, height: 844, phone: true, touch: true, screenshot: true },
    { width: 1024, height: 768, phone: false, touch: true },
    { width: 1280, height: 900, phone: false, touch: false, screenshot: true },
  ];
  for (const { width, height, phone, touch, screenshot } of widths) {
    await page.send("Emulation.setDeviceMetricsOverride",
                    { width, height, deviceScaleFactor: 1, mobile: phone });
    await page.send("Emulation.setTouchEmulationEnabled",
                    touch ? { enabled: true, maxTouchPoints: 5 } : { enabled: false });
    await fill({ seed: "2147483646", length: "32", phrase: "my phrase", use: q.defaultUseString,
                 layout: false });
    const fit = await evaluate(`{ const limit = document.documentElement.clientWidth;
        const wide = Array.from(document.body.querySelectorAll("*")).filter((e) => {
          const r = e.getBoundingClientRect();
          return r.width > 0 && (r.left < -0.5 || r.right > limit + 0.5); })
          .map((e) => e.id || e.tagName.toLowerCase() + "." + e.className);
        const seed = document.getElementById("seed");
        const controls = Array.from(document.querySelectorAll("input, button"))
          .filter((e) => e.getClientRects().length > 0);
        const box = (id) => document.querySelector(id).getBoundingClientRect();
        ({ limit, scroll: document.documentElement.scrollWidth, wide,
           password: document.getElementById("password").textContent.length,
           seedFits: seed.scrollWidth <= seed.clientWidth,
           low: controls.filter((e) => e.getBoundingClientRect().height < 44).map((e) => e.id),
           labelAbove: box('label[for="length"]').bottom <= box("#length").top,
           labelBeside: box('label[for="length"]').right <= box("#length").left,
           seedBesideButton: box("#clock").top < box("#seed").bottom,
           coarse: matchMedia("(pointer: coarse)").matches }) }`);
    const at = `at ${width} px`;
    check(`${at}: the password has 32 characters`, fit.password === 32, String(fit.password));
    check(`${at}: the page does not scroll sideways`, fit.scroll <= fit.limit,
          `${fit.scroll} > ${fit.limit}`);
    check(`${at}: no element is wider than the page`, fit.wide.length === 0, fit.wide.join(", "));
    check(`${at}: the 10-digit seed shows whole`, fit.seedFits);
    if (phone) {
      check(`${at}: labels above fields`, fit.labelAbove);
    } else {
      check(`${at}: labels beside fields`, fit.labelBeside);
      check(`${at}: the seed and its button side by side`, fit.seedBesideButton);
    }
    check(`${at}: ${touch ? "a touch" : "no touch"} screen`, fit.coarse === touch);
    if (touch) {
      check(`${at}: every control at least 44 px tall`, fit.low.length === 0, fit.low.join(", "));
    }
    // WCAG 2.1 A and AA, with a line beside a field, the copy status and the clear offer
    // showing, as the screenshot shows them.
    await type("length", "100");
    await evaluate('document.getElementById("copy").click()');
    await waitStatus(/^Copied\./);
    const stillFits = await evaluate(`document.documentElement.scrollWidth <=
        document.documentElement.clientWidth`);
    check(`${at}: the page still fits with a line beside a field`, stillFits);
    // Both of the desktop's schemes: the page, its fields and its text follow a dark one.
    for (const scheme of ["light", "dark"]) {
      const on = `${at}, ${scheme}`;
      await page.send("Emulation.setEmulatedMedia",
                      { features: [{ name: "prefers-color-scheme", value: scheme }] });
      const shades = await evaluate(`{ const lightness = (e, property) => {
          const [r, g, b] = getComputedStyle(e)[property].match(/[0-9.]+/g).map(Number);
          return (0.2126 * r + 0.7152 * g + 0.0722 * b) / 255; };
        const seed = document.getElementById("seed");
        ({ page: lightness(document.body, "backgroundColor"),
           text: lightness(document.body, "color"),
           field: lightness(seed, "backgroundColor"), typed: lightness(seed, "color") }) }`);
      const dark = scheme === "dark";
      const ground = (shade) => (dark ? shade < 0.25 : shade > 0.75);
      const ink = (shade) => (dark ? shade > 0.75 : shade < 0.25);
      check(`${on}: the page is ${scheme} with ${dark ? "light" : "dark"} text`,
            ground(shades.page) && ink(shades.text), JSON.stringify(shades));
      check(`${on}: the fields are ${scheme} too`, ground(shades.field) && ink(shades.typed),
            JSON.stringify(shades));
      if (screenshot) {
        const { data } = await page.send("Page.captureScreenshot",
                                         { format: "png", captureBeyondViewport: true });
        writeFileSync(`${args.screenshots}-${width}x${height}${dark ? "-dark" : ""}.png`,
                      Buffer.from(data, "base64"));
      }
      if (axeSource !== null) {
        const found = await evaluate(`axe.run(document, { runOnly: { type: "tag",
            values: ["wcag2a", "wcag2aa", "wcag21a", "wcag21aa"] } }).then((r) => ({
            passes: r.passes.length, violations: r.violations.map((v) => v.id + ": " +
              v.nodes.map((n) => n.target.join(" ")).join(", ")) }))`);
        check(`${on}: no WCAG 2.1 A/AA violation`,
              found.violations.length === 0 && found.passes > 0, found.violations.join("; "));
      }
    }
    await page.send("Emulation.setEmulatedMedia", { features: [] });
  }
  await page.send("Emulation.clearDeviceMetricsOverride");
  await page.send("Emulation.setTouchEmulationEnabled", { enabled: false });

  // The keyboard goes through the fields and buttons in the order they stand, and shows where
  // it is.
  const stop = () => evaluate(`{ const e = document.activeElement;
      const style = getComputedStyle(e);
      ({ id: e.id, ring: style.outlineStyle !== "none" && parseFloat(style.outlineWidth) > 0 }) }`);
  await evaluate('document.getElementById("seed").focus()');
  const stops = [await stop()];
  for (let i = 0; i < 8; ++i) {
    for (const type of ["keyDown", "keyUp"]) {
      await page.send("Input.dispatchKeyEvent",
                      { type, key: "Tab", code: "Tab", windowsVirtualKeyCode: 9 });
    }
    stops.push(await stop());
  }
  check("focus goes through the page in order",
        stops.map((s) => s.id).join(" ") === "seed clock length phrase use layout copy read clear",
        stops.map((s) => s.id).join(" "));
  check("focus is visible at every stop", stops.every((s) => s.ring),
        stops.filter((s) => !s.ring).map((s) => s.id).join(", "));

  // Without JavaScript the page says what it needs instead of loading for ever.
  const bare = await browser.openPage();
  await bare.send("Page.enable");
  await bare.send("Emulation.setScriptExecutionDisabled", { value: true });
  const bareLoaded = new Promise((resolve) => bare.on("Page.loadEventFired", resolve));
  await bare.send("Page.navigate", { url });
  await bareLoaded;
  const { result: bareText } = await bare.send("Runtime.evaluate",
                                               { expression: "document.body.innerText" });
  check("without JavaScript the page says it needs it",
        /needs JavaScript[^]*works offline/.test(bareText.value), bareText.value);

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
  } else if (axeSource === null) {
    console.log(`SKIP: axe-core not found at ${args.axe} (npm axe-core; scripts/install-deps.sh);` +
                " every other check passed");
    process.exitCode = 77;
  } else {
    console.log(`${vectors.length} published vectors through the page, ${forms.length} typed ` +
                `number forms, ${readAs.length + plainForms.length} read-as lines, clock, copy, ` +
                `clear, read aloud, ${widths.length} widths in light and dark, ` +
                `axe-core ${axeVersion}, ` +
                `${requests.length} requests (file: and data:): all pass; screenshots ` +
                `${args.screenshots}-*.png`);
  }
} catch (error) {
  console.error(error);
  console.error(browser.stderr);
  process.exitCode = 1;
} finally {
  clearTimeout(watchdog);
  await browser.close();
}
