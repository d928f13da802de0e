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
const copyStatus = field("copy-status");
const clearOffer = field("clear");
const spoken = field("spoken");

// The command line clamps a number to 32 bits.
const ReadHighest = 2147483647;
const ReadLowest = -2147483648;
const LengthMin = 6;
const LengthMax = 32;
const PhraseMax = 19; // printable characters the program keeps of -p
const UseMax = 127; // and of -u
const ClearDelaySeconds = 30;
const SpokenSeconds = 20;

let q;
try {
  q = await loadQuorvel();
} catch (error) {
  shown.textContent = "";
  copyStatus.textContent = `The generator could not start: ${error}`;
  throw error;
}

// A seed that reads as 0 means the clock, as on the command line. The seed is taken once when
// the field comes to read 0 and kept while the other fields change, so that the password shown
// does not change under the user's hands.
let clockSeed = null;

// The timer that will clear the clipboard, while one is set.
let clearTimer = null;

// Once said, the spelled-out password is taken away again (the screen reader has it by then),
// so that it is not met later when the user goes through the page line by line.
let spokenTimer = null;

function takeClockSeed() {
  const now = Date.now();
  return q.clockSeed(Math.floor(now / 1000), now % 1000, false);
}

// Whether the command line's reading of this text (white space, a sign, 0x or a leading 0,
// up to the first misfit) gives a number outside 32 bits, which the program clamps and then
// reports as errno=34. The value itself still comes from q.readNumber.
function beyond32Bits(text) {
  let i = 0;
  while (i < text.length && " \t\n\v\f\r".includes(text[i])) {
    ++i;
  }
  let negative = false;
  if (text[i] === "+" || text[i] === "-") {
    negative = text[i] === "-";
    ++i;
  }
  let base = 10;
  if (text[i] === "0") {
    const hex = (text[i + 1] === "x" || text[i + 1] === "X") && /[0-9a-f]/i.test(text[i + 2] ?? "");
    if (hex) {
      base = 16;
      i += 2;
    } else {
      base = 8;
    }
  }
  let value = 0n;
  for (; i < text.length && value <= 2n ** 32n; ++i) {
    const digit = /[0-9a-f]/i.test(text[i]) ? parseInt(text[i], 16) : base;
    if (digit >= base) {
      break;
    }
    value = value * BigInt(base) + BigInt(digit);
  }
  if (negative) {
    value = -value;
  }
  return value > BigInt(ReadHighest) || value < BigInt(ReadLowest);
}

function outOfRange(text, value) {
  return (value === ReadHighest || value === ReadLowest) && beyond32Bits(text);
}

// The length the program uses: read unsigned, 0..5 give the shortest, more than 32 (every
// negative number too) the longest.
function usedLength(value) {
  const unsigned = value >>> 0;
  return unsigned < LengthMin ? LengthMin : Math.min(unsigned, LengthMax);
}

// What was typed, short enough for one line.
function asTyped(text) {
  const trimmed = text.trim();
  if (trimmed === "") {
    return "nothing";
  }
  const characters = Array.from(trimmed);
  return characters.length > 16 ? `${characters.slice(0, 15).join("")}…` : trimmed;
}

function seedLine(text, value) {
  const lines = [];
  if (text.startsWith("-")) {
    lines.push("The program takes an argument that starts with - as an option; to give it this " +
               `seed, put a blank before it, in quotes: " ${asTyped(text)}".`);
  }
  if (outOfRange(text, value)) {
    const which = value === ReadHighest ? "largest" : "smallest";
    lines.push(`Read as ${value}, the ${which} seed; the program would stop with errno=34 here.`);
  }
  return lines.join(" ");
}

function lengthLine(text, value) {
  const used = usedLength(value);
  const tooBig = outOfRange(text, value);
  if (!tooBig && text.trim() === String(used)) {
    return "";
  }
  let line = `${asTyped(text)} → ${used}`;
  if (used === LengthMax && value !== LengthMax) {
    line += ", the longest";
  } else if (used === LengthMin && value !== LengthMin) {
    line += ", the shortest";
  }
  return tooBig ? `${line}; the program would stop with errno=34 here.` : `${line}.`;
}

// The program keeps the printable ASCII characters (blank to ~) up to a limit, and stops at
// the first other character. Counts are in characters as the user sees them.
function keptOf(text, limit) {
  const characters = Array.from(text);
  let printable = 0;
  while (printable < characters.length && printable < limit &&
         /^[\x20-\x7e]$/.test(characters[printable])) {
    ++printable;
  }
  return { characters, kept: printable };
}

function codeOf(character) {
  const code = `U+${character.codePointAt(0).toString(16).toUpperCase().padStart(4, "0")}`;
  return character.codePointAt(0) > 0xa0 ? `"${character}" (${code})` : code;
}

// The start of a line that says how many characters were kept, and its verb: "No character
// counts", "Only the first character counts", "Only the first 3 characters count".
function keptPhrase(kept, singular, plural) {
  if (kept === 0) {
    return `No character ${singular}`;
  }
  return kept === 1 ? `Only the first character ${singular}`
                    : `Only the first ${kept} characters ${plural}`;
}

// "the other 1 is", "the other 4 are".
function others(count) {
  return `the other ${count} ${count === 1 ? "is" : "are"}`;
}

// The phrase is a secret: the line counts its characters and never repeats one.
function phraseLine(text) {
  const { characters, kept } = keptOf(text, PhraseMax);
  if (kept === characters.length) {
    return "";
  }
  if (kept === PhraseMax) {
    return `${keptPhrase(kept, "counts", "count")}; ${others(characters.length - kept)} left out.`;
  }
  return `${keptPhrase(kept, "counts", "count")}: character ${kept + 1} is not a printable ` +
         "ASCII character, so it and all after it are left out.";
}

function useLine(text) {
  const { characters, kept } = keptOf(text, UseMax);
  if (kept === characters.length) {
    return "";
  }
  if (kept === UseMax) {
    return `${keptPhrase(kept, "is used", "are used")}; ${others(characters.length - kept)} ` +
           "dropped.";
  }
  return `${keptPhrase(kept, "is used", "are used")}: character ${kept + 1}, ` +
         `${codeOf(characters[kept])}, is not a printable ASCII character, so it and all after ` +
         "it are dropped.";
}

function say(id, text) {
  const line = field(id);
  if (line.textContent !== text) {
    line.textContent = text;
  }
}

function update() {
  const seedRead = q.readNumber(seed.value);
  let seedOption = seedRead;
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
  const lengthRead = q.readNumber(length.value);
  say("seed-read", seedLine(seed.value, seedRead));
  say("length-read", lengthLine(length.value, lengthRead));
  say("phrase-read", phraseLine(phrase.value));
  say("use-read", useLine(use.value));
  const password = q.password(seedOption >>> 0, lengthRead, phrase.value, use.value,
                              layout.checked);
  shown.textContent = password;
  // With no allowed character left the generator still draws, and gives control bytes.
  field("password-note").hidden = !/[\x00-\x20\x7f]/.test(password);
  // What was read aloud or copied was the previous password.
  clearTimeout(spokenTimer);
  spoken.textContent = "";
  if (clearTimer === null) {
    copyStatus.textContent = "";
  }
}

field("clock").addEventListener("click", () => {
  seed.value = String(takeClockSeed());
  update();
});

// Names a screen reader would otherwise skip or run together: each character is read on its
// own, capitals said as such.
const CharacterNames = {
  " ": "blank", "!": "exclamation mark", '"': "double quote", "#": "number sign",
  "$": "dollar", "%": "percent", "&": "ampersand", "'": "apostrophe", "(": "left parenthesis",
  ")": "right parenthesis", "*": "asterisk", "+": "plus", ",": "comma", "-": "minus",
  ".": "full stop", "/": "slash", ":": "colon", ";": "semicolon", "<": "less than",
  "=": "equals", ">": "greater than", "?": "question mark", "@": "at sign",
  "[": "left bracket", "\\": "backslash", "]": "right bracket", "^": "caret",
  "_": "underscore", "`": "backtick", "{": "left brace", "|": "vertical bar",
  "}": "right brace", "~": "tilde",
};

function spell(password) {
  return Array.from(password, (c) => {
    if (/[A-Z]/.test(c)) {
      return `capital ${c}`;
    }
    if (/[a-z0-9]/.test(c)) {
      return c;
    }
    return CharacterNames[c] ?? `control character ${c.charCodeAt(0)}`;
  }).join(", ");
}

// The password is spoken only when asked for: a live output would read every new password
// aloud while the user types, to anyone in the room.
field("read").addEventListener("click", () => {
  const text = `Password, ${shown.textContent.length} characters: ${spell(shown.textContent)}.`;
  // A change is what a screen reader announces, so the same password asked for twice is
  // written again after a pause.
  spoken.textContent = "";
  clearTimeout(spokenTimer);
  spokenTimer = setTimeout(() => {
    spoken.textContent = text;
    spokenTimer = setTimeout(() => {
      spoken.textContent = "";
    }, SpokenSeconds * 1000);
  }, 100);
});

// The browser's clipboard keeps what it was given until something else is copied. The page
// can clear it later only while it is open and in front: browsers refuse clipboard writes to
// pages in the background.
const ClearOffer = `Clear the clipboard in ${ClearDelaySeconds} s`;
const ClearCancel = "Do not clear the clipboard";

function cancelClear() {
  if (clearTimer !== null) {
    clearTimeout(clearTimer);
    clearTimer = null;
  }
  clearOffer.textContent = ClearOffer;
}

async function clearClipboard() {
  clearTimer = null;
  clearOffer.textContent = ClearOffer;
  if (!document.hasFocus()) {
    copyStatus.textContent = "Could not clear the clipboard: the page was not in front. It " +
                             "holds the password until something else is copied.";
    clearOffer.hidden = false;
    return;
  }
  try {
    await navigator.clipboard.writeText("");
    copyStatus.textContent = "Clipboard cleared.";
    // Nothing is left to clear; focus on the hidden button would be lost, so it moves to Copy.
    if (document.activeElement === clearOffer) {
      field("copy").focus();
    }
    clearOffer.hidden = true;
  } catch (error) {
    copyStatus.textContent = `Could not clear the clipboard (${error.message}). It holds the ` +
                             "password until something else is copied.";
    clearOffer.hidden = false;
  }
}

field("copy").addEventListener("click", async () => {
  cancelClear();
  try {
    await navigator.clipboard.writeText(shown.textContent);
    copyStatus.textContent = "Copied. The password stays on the clipboard until something " +
                             "else is copied.";
    clearOffer.hidden = false;
  } catch (error) {
    copyStatus.textContent = `Could not copy: ${error.message}`;
  }
});

// The button stays where it is, so that focus stays on it: it sets the timer, then cancels it.
clearOffer.addEventListener("click", () => {
  if (clearTimer !== null) {
    cancelClear();
    copyStatus.textContent = "The clipboard will not be cleared: it holds the password until " +
                             "something else is copied.";
    return;
  }
  clearOffer.textContent = ClearCancel;
  copyStatus.textContent = `The clipboard will be cleared in ${ClearDelaySeconds} s if this ` +
                           "page is still open and in front then.";
  clearTimer = setTimeout(clearClipboard, ClearDelaySeconds * 1000);
});

for (const input of [seed, length, phrase, use, layout]) {
  input.addEventListener("input", update);
}
use.value = q.defaultUseString;
field("version").textContent = q.version;
update();
document.documentElement.dataset.ready = "true";
