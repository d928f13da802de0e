/* SPDX-License-Identifier: MIT */
/*
 * quorvel.h --- reproducible passwords: the generator of the quorvel program as a C library
 *
 * The same inputs give the same password as `quorvel SEED -s LENGTH -p PHRASE -u USE [-l]`
 * prints, on every platform and in every version: users regenerate passwords for years, so
 * every byte is part of the interface.
 *
 * Versions: the library carries the program's version (QUORVEL_VERSION_* below, 3.01 for
 * example), which says which release it came with. Its ABI number is a separate count, 1 so
 * far: it is the shared library's SONAME (libquorvel.so.1) and symbol version (QUORVEL_1), and
 * it is raised only when this interface changes in a way that breaks existing callers. A
 * program built against any release with ABI 1 runs with every later one. The shared library's
 * file is named with both, libquorvel.so.ABI.MAJOR.MINOR (libquorvel.so.1.3.1 for 3.01).
 *
 * Linking: libquorvel.a (static) or libquorvel.so.1 (shared, Linux). Both are plain C to their
 * users: a C program links them with the C compiler alone, no C++ runtime needed. pkg-config
 * name: quorvel; CMake: find_package(Quorvel CONFIG) gives Quorvel::quorvel (shared) and
 * Quorvel::quorvel_static.
 *
 * Threads: every function is reentrant and thread-safe. There is no shared or global state,
 * and no function reads a file, the clock or the environment, or allocates memory.
 *
 * Strength: a password is only as secret as its seed, and there are at most 2^31 seeds the
 * program itself accepts; this is not a cryptographic generator.
 */
#ifndef QUORVEL_QUORVEL_H
#define QUORVEL_QUORVEL_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The version of this header, as the program's banner shows it: the minor part is written
 * with two digits in the string (3.01) and as a plain number in QUORVEL_VERSION_MINOR (1).
 * quorvel_version() gives the library's own, which may be a later release's. */
#define QUORVEL_VERSION_MAJOR 3
#define QUORVEL_VERSION_MINOR 1
#define QUORVEL_VERSION_STRING "3.01"

/* The longest password; a buffer for one holds QUORVEL_PASSWORD_MAX + 1 bytes. */
#define QUORVEL_PASSWORD_MAX 32

/*
 * Makes the password the program prints for these settings and writes it, NUL-terminated,
 * into out. All QUORVEL_PASSWORD_MAX + 1 bytes of out are written: the password, then zeros.
 *
 *   seed        used as given, 0 included (the program's own clock seed is never taken here;
 *               see quorvel_clock_seed).
 *   length      clamped as -s is: 0..5 give 6, more than 32 (or negative) gives 32.
 *   phrase      the pass phrase, filtered as -p is: its bytes up to the first one that is not
 *               printable ASCII (0x20..0x7E), at most 19. NULL means no pass phrase.
 *   use_string  the allowed characters, filtered as -u is (at most 127 bytes, up to the first
 *               non-printable one; blanks are ignored). NULL means the default set, the digits,
 *               the letters without I, O and l, and ! # $ % , . ; "" means the empty set.
 *   layout      non-zero leaves out the characters that sit on different keys across keyboard
 *               layouts, as -l does.
 *
 * Returns the length of the password: the clamped length, or less only when a drawn zero byte
 * ended it early (which only a character set that allows nothing of some draws can cause, as
 * the empty set does). Returns -1 and writes nothing when out is NULL.
 */
int quorvel_password(uint32_t seed, int32_t length, const char *phrase, const char *use_string,
                     int layout, char out[QUORVEL_PASSWORD_MAX + 1]);

/*
 * The seed the program takes from the clock when no seed is given: in unsigned 32-bit
 * arithmetic on the values as given, milliseconds + ((seconds << 15) AND 0x7FFF8000), or
 * milliseconds alone when easy is non-zero (-e). seconds counts from 1970-01-01 UTC and
 * milliseconds should be 0..999. Reads no clock itself: the caller passes the reading.
 */
uint32_t quorvel_clock_seed(int64_t seconds, int32_t milliseconds, int easy);

/*
 * The version of the generator as the program's banner shows it (major.minor, the minor part
 * in two digits), as a static NUL-terminated string that must not be freed.
 */
const char *quorvel_version(void);

#ifdef __cplusplus
}
#endif

#endif /* QUORVEL_QUORVEL_H */
