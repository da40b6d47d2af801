#!/usr/bin/env bash
# Runs every effect on a sound file through the example host.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

effects=$("$root/scripts/run.sh" list)
host=$root/build/release/bin/sonavex-host
espeak-ng --stdout 'Please bring seven yellow boxes to the garden.' |
  sox -V1 -t wav - -r 44100 -c 2 -b 16 "$work/in.wav" vol 0.5

while read -r id name _; do
  # What the effects that learn a profile or a spectrum learn it from.
  case $name in
    de-noise | ambience-match) lesson=(--set learn=0:0.5) ;;
    eq-match) lesson=(--reference "$work/in.wav") ;;
    *) lesson=() ;;
  esac
  case $name in
    beats | beats-v2 | ducking) result=$("$host" apply "$id" "$work/in.wav" | wc -l)' lines' ;;
    *) result=$("$host" apply "$id" "$work/in.wav" "$work/out.wav" "${lesson[@]}" >/dev/null &&
      soxi -V1 -D "$work/out.wav")' s' ;;
  esac
  printf '%2s  %-20s %s\n' "$id" "$name" "$result"
done <<<"$effects"
