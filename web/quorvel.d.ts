// SPDX-License-Identifier: MIT
// quorvel.d.ts --- types of the quorvel package

export interface Quorvel {
  /**
   * The password `quorvel seed -s length -p phrase -u useString` prints (with -l when layout is
   * true), one character per byte. seed: integer 0..4294967295; length: integer
   * -2147483648..2147483647, clamped as -s is; phrase and useString are encoded as UTF-8 and
   * filtered as -p and -u are; null or undefined phrase: no phrase; null or undefined
   * useString: the default set; "": the empty set. Throws TypeError when seed or length is not
   * a number, RangeError for a number outside its range or with a fraction.
   */
  password(
    seed: number,
    length: number,
    phrase?: string | null,
    useString?: string | null,
    layout?: boolean | null,
  ): string;
  /**
   * The clock seed for a time (seconds since 1970 UTC, milliseconds 0..999), with -e when easy.
   * Throws TypeError for a value of another type, RangeError for a number out of range.
   */
  clockSeed(seconds: number | bigint, milliseconds: number, easy?: boolean | null): number;
  /** A seed or length given as text, read as the command line reads it. */
  readNumber(text: string): number;
  /** The character set used when none is given. */
  readonly defaultUseString: string;
  /** The version, as the program's banner shows it (the npm version is its semantic form). */
  readonly version: string;
}

export function loadQuorvel(): Promise<Quorvel>;
