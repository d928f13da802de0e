// SPDX-License-Identifier: MIT
// page.js --- the offline page: reads the fields, shows the password as they change
//
// Nothing typed here leaves the page: there is no form to submit, nothing is written to the
// address, the history or the browser's storage, and the page's policy allows no request.
const field = (id) => document.getElementById(id);
const seed = field("seed");
const length = field("length");
const phrase = field("phrase");
const use = field("use");
const layout = field("layout");
const shown = field("password");

let q;
try {
  q = await loadQuorvel();
} catch (error) {
  shown.textContent = "";
  field("copy-status").textContent = `The generator could not start: ${error}`;
  throw error;
}

// A seed that reads as 0 means the clock, as on the command line. The seed is taken once when
// the field comes to read 0 and kept while the other fields change, so that the password shown
// does not change under the user's hands.
let clockSeed = null;

function takeClockSeed() {
  const now = Date.now();
  return q.clockSeed(Math.floor(now / 1000), now % 1000, false);
}

function update() {
  let seedOption = q.readNumber(seed.value);
  if (seedOption === 0) {
    if (clockSeed === null) {
      clockSeed = takeClockSeed();
    }
    seedOption = clockSeed;
    field("seed-source").textContent = "(from the clock: type it as the seed to make this password again)";
  } else {
    clockSeed = null;
    field("seed-source").textContent = "";
  }
  field("seed-used").textContent = String(seedOption);
  const password = q.password(seedOption >>> 0, q.readNumber(length.value), phrase.value,
                              use.value, layout.checked);
  shown.textContent = password;
  // With no allowed character left the generator still draws, and gives control bytes.
  field("password-note").hidden = !/[\x00-\x20\x7f]/.test(password);
  field("copy-status").textContent = "";
}

field("clock").addEventListener("click", () => {
  seed.value = String(takeClockSeed());
  update();
});

field("copy").addEventListener("click", async () => {
  const status = field("copy-status");
  try {
    await navigator.clipboard.writeText(shown.textContent);
    status.textContent = "Copied.";
  } catch (error) {
    status.textContent = `Could not copy: ${error.message}`;
  }
});

for (const input of [seed, length, phrase, use, layout]) {
  input.addEventListener("input", update);
}
use.value = q.defaultUseString;
field("version").textContent = q.version;
update();
document.documentElement.dataset.ready = "true";
