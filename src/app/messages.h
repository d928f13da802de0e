// SPDX-License-Identifier: MIT
// messages.h --- the texts of the option list and the settings listing, one table per language
#pragma once

namespace quorvel {

constexpr int OptionCount = 7;

struct Messages {
    const char *options[OptionCount]; // the option list, one line each, in usage order
    const char *length_format;        // takes the password length
    const char *phrase_format;        // takes the pass phrase
    const char *table_heading;        // above the allowed characters
};

extern const Messages EnglishMessages;
extern const Messages JapaneseMessages; // UTF-8

} // namespace quorvel
