#!/usr/bin/env bash
# Builds and runs all tests, with AddressSanitizer and UBSan. Arguments go to ctest: ./test.sh -R Mmc3
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-deps build test
cmake --preset test --log-level=WARNING >/dev/null
cmake --build --preset test
ctest --preset test -j "$(nproc)" "$@"
