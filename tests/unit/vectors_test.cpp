// SPDX-License-Identifier: MIT
// The published test vectors (test-vectors/passwords.tsv): every row must come out of this
// build's libquorvel byte for byte, through its C interface. Under wine this checks the
// Windows build in one process.
#include "quorvel/quorvel.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr const char *Header = "seed\tlength\tlayout\tphrase\tuse\tpassword\tpassword_hex";

struct Vector {
    int line;
    std::uint32_t seed;
    std::int32_t length;
    bool layout;
    std::string phrase;
    std::string use;
    std::string text; // the readable column, escaped
    std::string hex;
};

std::vector<std::string> SplitTabs(const std::string &line) {
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, '\t')) {
        fields.push_back(field);
    }
    if (!line.empty() && line.back() == '\t') {
        fields.emplace_back();
    }
    return fields;
}

// Reads the file; any line it cannot read is a test failure, reported with its number.
std::vector<Vector> ReadVectors(const char *path) {
    std::vector<Vector> vectors;
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        ADD_FAILURE() << "cannot open " << path;
        return vectors;
    }
    std::string line;
    bool header_seen = false;
    for (int number = 1; std::getline(file, line); ++number) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back(); // a checkout with CR LF line ends
        }
        if (line.empty() || line[0] == '#') {
            continue;
        }
        if (!header_seen) {
            EXPECT_EQ(line, Header) << "line " << number;
            header_seen = true;
            continue;
        }
        const std::vector<std::string> f = SplitTabs(line);
        if (f.size() != 7) {
            ADD_FAILURE() << "line " << number << " has " << f.size() << " fields";
            continue;
        }
        vectors.push_back({number,
                           static_cast<std::uint32_t>(std::strtoul(f[0].c_str(), nullptr, 10)),
                           static_cast<std::int32_t>(std::atoi(f[1].c_str())), f[2] == "1", f[3],
                           f[4], f[5], f[6]});
    }
    return vectors;
}

std::string Hex(const std::string &bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : bytes) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

// Undoes the readable column's escapes: \\ and \xNN.
std::string Unescape(const std::string &text) {
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\\') {
            bytes += '\\';
            ++i;
        } else if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x') {
            bytes += static_cast<char>(std::strtol(text.substr(i + 2, 2).c_str(), nullptr, 16));
            i += 3;
        } else {
            bytes += text[i];
        }
    }
    return bytes;
}

std::string Generate(const Vector &v) {
    char out[QUORVEL_PASSWORD_MAX + 1];
    const int n =
        quorvel_password(v.seed, v.length, v.phrase.c_str(), v.use.c_str(), v.layout, out);
    EXPECT_EQ(n, static_cast<int>(std::strlen(out))) << "line " << v.line;
    return out;
}

TEST(PublishedVectors, EveryRowReproduces) {
    const std::vector<Vector> vectors = ReadVectors(QUORVEL_VECTORS_FILE);
    EXPECT_GE(vectors.size(), 200u);
    for (const Vector &v : vectors) {
        EXPECT_EQ(Hex(Generate(v)), v.hex) << "line " << v.line;
        EXPECT_EQ(Hex(Unescape(v.text)), v.hex) << "line " << v.line << ": columns disagree";
    }
}

// The rows stay inside what the command line passes on unchanged, so a port can check them by
// running the program with the row's values.
TEST(PublishedVectors, RowsAreCommandLineValues) {
    for (const Vector &v : ReadVectors(QUORVEL_VECTORS_FILE)) {
        EXPECT_TRUE(v.seed >= 1 && v.seed <= 2147483647u) << "line " << v.line;
        EXPECT_TRUE(v.length >= 6 && v.length <= 32) << "line " << v.line;
        EXPECT_LE(v.phrase.size(), 19u) << "line " << v.line;
        EXPECT_LE(v.use.size(), 127u) << "line " << v.line;
    }
}

} // namespace
