#!/usr/bin/env bash
# Makes the README's picture: speech with hiss and hum, before and after de-hum and denoise-general.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-packages.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

espeak-ng --stdout -s 150 'The morning train was late again. Nobody knew where the key was hidden.' |
  sox -V1 -R -t wav - -e float speech.wav vol 0.5 rate 48000 pad 0.5 0.5
sox -R speech.wav hiss.wav synth whitenoise vol 0.02
sox -R speech.wav hum.wav synth sawtooth 50 vol 0.03 lowpass 300
sox -m -v 1 speech.wav -v 1 hiss.wav -v 1 hum.wav before.wav

"$root/scripts/run.sh" apply de-hum before.wav hissy.wav --set frequency=50
"$root/scripts/run.sh" apply denoise-general hissy.wav after.wav

sox -V1 -M before.wav after.wav -n rate 16000 spectrogram -x 800 -y 129 -z 70 -Z -15 -c '' \
  -t 'Before (above) and after de-hum and denoise-general' -o "$root/docs/before-after.png"
