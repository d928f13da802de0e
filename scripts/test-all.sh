#!/usr/bin/env bash
# Builds and runs every test suite of QuorvelLandrix, warnings as errors.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --workflow --preset dev
