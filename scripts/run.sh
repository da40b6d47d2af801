#!/usr/bin/env bash
# Builds the library and runs the example host with the given arguments.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

"$root/scripts/install-packages.sh"
[[ -f $root/build/release/build.ninja ]] || cmake -S "$root" --preset release >&2
ninja -C "$root/build/release" sonavex-host | { grep -v '^ninja: \|Re-checking globbed' >&2 || true; }
exec "$root/build/release/bin/sonavex-host" "$@"
