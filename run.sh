#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
tavlin_install_missing

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"

export TAVLIN_DATA="${TAVLIN_DATA:-$HOME/Orvanta}"
mkdir -p "$TAVLIN_DATA"
exec build/src/app/tavlin "$@"
