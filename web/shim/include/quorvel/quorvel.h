// SPDX-License-Identifier: MIT
// quorvel.h --- stand-in for the public C library until it exists; same interface
#pragma once

#include <stdint.h>

#define QUORVEL_PASSWORD_MAX 32

#ifdef __cplusplus
extern "C" {
#endif

int quorvel_password(uint32_t seed, int32_t length, const char *phrase, const char *use_string,
                     int layout, char out[QUORVEL_PASSWORD_MAX + 1]);
uint32_t quorvel_clock_seed(int64_t seconds, int32_t milliseconds, int easy);
const char *quorvel_version(void);

#ifdef __cplusplus
}
#endif
