// SPDX-License-Identifier: MIT
// generator_bench.cpp --- how many passwords per second GeneratePassword makes on one core
//
// Each row sets the settings once, then draws passwords from consecutive seeds, as a user
// trying seeds one after another would. The figure to read is items_per_second.
#include "generator/char_table.h"
#include "generator/password.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

using namespace quorvel;

// A phrase of the full 19 characters, mixing the classes that steer positions.
constexpr char LongPhrase[] = "Tr0ub4dor&3Horse7x!";
static_assert(sizeof LongPhrase == 20);

void DrawPasswords(benchmark::State &state, const char *use_string, const char *phrase) {
    CharTableEntries table;
    BuildCharTable(table, use_string, false);
    const auto length = static_cast<std::int32_t>(state.range(0));
    char password[PasswordBufferSize];
    std::uint32_t next_seed = 12345;
    for (auto _ : state) {
        std::uint32_t seed = next_seed++;
        benchmark::DoNotOptimize(GeneratePassword(seed, length, phrase, table, password));
        benchmark::DoNotOptimize(password);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}

void Default(benchmark::State &state) {
    DrawPasswords(state, DefaultUseString, "");
}
void Phrase19(benchmark::State &state) {
    DrawPasswords(state, DefaultUseString, LongPhrase);
}
void LettersOnly(benchmark::State &state) {
    DrawPasswords(state, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", "");
}
void OneClass(benchmark::State &state) {
    DrawPasswords(state, "0123456789", "");
}
void EmptySet(benchmark::State &state) {
    DrawPasswords(state, "", "");
}

// The share of each password spent finding which classes the table holds: GeneratePassword
// does this once per password, over all 128 entries.
void ClassMaskOfTable(benchmark::State &state) {
    CharTableEntries table;
    BuildCharTable(table, DefaultUseString, false);
    benchmark::DoNotOptimize(table);
    for (auto _ : state) {
        benchmark::DoNotOptimize(TableClasses(table));
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(Default)->Arg(8)->Arg(32);
BENCHMARK(Phrase19)->Arg(8)->Arg(32);
BENCHMARK(LettersOnly)->Arg(8)->Arg(32);
BENCHMARK(OneClass)->Arg(8)->Arg(32);
BENCHMARK(EmptySet)->Arg(8)->Arg(32);
BENCHMARK(ClassMaskOfTable);

BENCHMARK_MAIN();
