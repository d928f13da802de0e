#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# check-format.sh --- fails when a C or C++ file git tracks is not as the repository's
# .clang-format lays it out, naming each line that differs. Run from anywhere in the clone.
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files -z '*.c' '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror
