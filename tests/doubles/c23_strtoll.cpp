// SPDX-License-Identifier: MIT
// strtoll as a C23 library has it (glibc 2.38 and later): base 0 reads a 0b prefix as binary.
// Linked into a test program, it takes the place of the C library's own, so that the tests
// can show what the program reads on such a system while this one's library is older.
#include <cctype>
#include <cstdlib>

extern "C" long long strtoll(const char *text, char **end, int base) {
    const char *p = text;
    while (std::isspace(static_cast<unsigned char>(*p))) {
        ++p;
    }
    const bool negative = *p == '-';
    if (*p == '+' || *p == '-') {
        ++p;
    }
    if ((base == 0 || base == 2) && p[0] == '0' && (p[1] == 'b' || p[1] == 'B') &&
        (p[2] == '0' || p[2] == '1')) {
        long long value = 0;
        for (p += 2; *p == '0' || *p == '1'; ++p) {
            value = value * 2 + (*p - '0');
        }
        if (end != nullptr) {
            *end = const_cast<char *>(p);
        }
        return negative ? -value : value;
    }
    return std::strtol(text, end, base); // long is 64 bits where this is built
}
