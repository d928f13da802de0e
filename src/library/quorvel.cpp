// SPDX-License-Identifier: MIT
// quorvel.cpp --- the C interface of libquorvel over the program's own generator
//
// Everything here works on locals: the library has no state of its own, so its functions are
// reentrant. It is built without exceptions and RTTI and uses nothing of the C++ library that
// needs its runtime, so C programs link it with the C compiler alone.
#include "quorvel/quorvel.h"

#include "common/settings.h"
#include "common/text.h"
#include "common/version.h"
#include "generator/char_table.h"
#include "generator/password.h"

#include <cstring>

static_assert(QUORVEL_PASSWORD_MAX + 1 == quorvel::PasswordBufferSize);

// The shared library is built with hidden symbols; only these three are its interface.
#if defined(__GNUC__) && !defined(_WIN32)
#define QUORVEL_EXPORT __attribute__((visibility("default")))
#else
#define QUORVEL_EXPORT
#endif

extern "C" QUORVEL_EXPORT int quorvel_password(uint32_t seed, int32_t length, const char *phrase,
                                               const char *use_string, int layout,
                                               char out[QUORVEL_PASSWORD_MAX + 1]) {
    using namespace quorvel;
    if (out == nullptr) {
        return -1;
    }
    // The same filters the command line applies to -p and -u.
    char phrase_buffer[PassPhraseSize];
    CopyPrintable(phrase_buffer, phrase != nullptr ? phrase : "", PassPhraseSize);
    char use_buffer[UseStringSize];
    CopyPrintable(use_buffer, use_string != nullptr ? use_string : DefaultUseString, UseStringSize);
    CharTableEntries table;
    BuildCharTable(table, use_buffer, layout != 0);
    char password[PasswordBufferSize];
    GeneratePassword(seed, ClampPasswordLength(length), phrase_buffer, table, password);
    // A drawn zero byte may end the password early with drawn bytes after it; those are not
    // part of it, so zeros follow the password to the end of out.
    const std::size_t n = std::strlen(password);
    std::memset(out, 0, sizeof password);
    std::memcpy(out, password, n);
    return static_cast<int>(n);
}

extern "C" QUORVEL_EXPORT uint32_t quorvel_clock_seed(int64_t seconds, int32_t milliseconds,
                                                      int easy) {
    return quorvel::ClockSeed(seconds, milliseconds, easy != 0);
}

extern "C" QUORVEL_EXPORT const char *quorvel_version(void) {
    return quorvel::VersionText;
}
