#!/usr/bin/env bash
# Runs clang-tidy over the library and the example, or over the folders given.
# Needs the release preset configured.
set -euo pipefail
cd "$(dirname "$0")/.."
(($#)) || set -- platform dsp framework effects server siblings examples

commands=$(mktemp -d)
trap 'rm -rf "$commands"' EXIT
sed -E 's/ -fno-gnu-unique| -Wno-restrict//g' build/release/compile_commands.json \
  >"$commands/compile_commands.json"
find "$@" -name '*.cpp' -print0 |
  xargs -0 -P "${JOBS:-$(nproc)}" -n 2 clang-tidy --quiet -p "$commands" 2>&1 |
  { grep -v 'warnings\? generated' || true; }
