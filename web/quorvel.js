// SPDX-License-Identifier: MIT
// quorvel.js --- the password generator compiled to WebAssembly, with checked arguments
import createModule from "./quorvel_wasm.mjs";

const PasswordMax = 32; // QUORVEL_PASSWORD_MAX of quorvel.h
const Int32Min = -2147483648;
const Int32Max = 2147483647;
const Uint32Max = 4294967295;
const Int64Min = -(2n ** 63n);
const Int64Max = 2n ** 63n - 1n;

const encoder = new TextEncoder();

// Numbers are checked, never wrapped: a seed of 2 ** 32 + 5 silently becoming 5 would give a
// password the user cannot make again anywhere else. As JavaScript's own functions do, a value
// that is no number at all ("5", 5n, undefined) is a TypeError, a number outside the range or
// with a fraction a RangeError.
function checkInteger(name, value, min, max) {
  if (typeof value !== "number") {
    throw new TypeError(`${name} must be a number, not ${typeof value}`);
  }
  if (!Number.isInteger(value) || value < min || value > max) {
    throw new RangeError(`${name} must be an integer from ${min} to ${max}`);
  }
}

function checkText(name, value) {
  if (value !== null && value !== undefined && typeof value !== "string") {
    throw new TypeError(`${name} must be a string, null or undefined`);
  }
}

function checkFlag(name, value) {
  if (value !== null && value !== undefined && typeof value !== "boolean") {
    throw new TypeError(`${name} must be true or false`);
  }
  return value === true ? 1 : 0;
}

// The module's memory may grow (and its views be replaced) during any call, so views are taken
// afresh each time.
function copyIn(module, text) {
  if (text === null || text === undefined) {
    return 0;
  }
  const bytes = encoder.encode(text);
  const address = module._malloc(bytes.length + 1);
  if (address === 0) {
    throw new RangeError("text too long for the generator's memory");
  }
  module.HEAPU8.set(bytes, address);
  module.HEAPU8[address + bytes.length] = 0;
  return address;
}

function readCString(module, address) {
  const heap = module.HEAPU8;
  let end = address;
  while (heap[end] !== 0) {
    ++end;
  }
  return String.fromCharCode(...heap.subarray(address, end));
}

export async function loadQuorvel() {
  const module = await createModule();

  // The same password as `quorvel seed -s length -p phrase -u useString` (with -l when layout
  // is true) prints: one character per byte, codes 1 to 127.
  function password(seed, length, phrase, useString, layout) {
    checkInteger("seed", seed, 0, Uint32Max);
    checkInteger("length", length, Int32Min, Int32Max);
    checkText("phrase", phrase);
    checkText("useString", useString);
    const layoutFlag = checkFlag("layout", layout);
    const addresses = [];
    try {
      const phraseAddress = copyIn(module, phrase);
      addresses.push(phraseAddress);
      const useAddress = copyIn(module, useString);
      addresses.push(useAddress);
      const out = module._malloc(PasswordMax + 1);
      addresses.push(out);
      const n = module._quorvel_password(seed, length, phraseAddress, useAddress, layoutFlag, out);
      return String.fromCharCode(...module.HEAPU8.subarray(out, out + n));
    } finally {
      for (const address of addresses) {
        module._free(address);
      }
    }
  }

  // The clock seed the program takes when no seed is given (with -e when easy is true).
  function clockSeed(seconds, milliseconds, easy) {
    let wide;
    if (typeof seconds === "bigint") {
      wide = seconds;
    } else if (typeof seconds === "number") {
      if (Number.isSafeInteger(seconds)) {
        wide = BigInt(seconds);
      }
    } else {
      throw new TypeError(`seconds must be a number or a BigInt, not ${typeof seconds}`);
    }
    if (wide === undefined || wide < Int64Min || wide > Int64Max) {
      throw new RangeError("seconds must be a safe integer or a 64-bit BigInt");
    }
    checkInteger("milliseconds", milliseconds, Int32Min, Int32Max);
    const easyFlag = checkFlag("easy", easy);
    return module._quorvel_clock_seed(wide, milliseconds, easyFlag) >>> 0;
  }

  // A seed or length typed as text, read as the command line reads it: decimal, 0x hexadecimal,
  // a leading 0 for octal, clamped to 32 bits; no digits read as 0.
  function readNumber(text) {
    if (typeof text !== "string") {
      throw new TypeError("text must be a string");
    }
    const address = copyIn(module, text);
    try {
      return module._quorvel_web_read_number(address);
    } finally {
      module._free(address);
    }
  }

  return Object.freeze({
    password,
    clockSeed,
    readNumber,
    defaultUseString: readCString(module, module._quorvel_web_default_use_string()),
    version: readCString(module, module._quorvel_version()),
  });
}
