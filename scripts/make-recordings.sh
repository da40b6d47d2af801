#!/usr/bin/env bash
# Cuts the short real recordings that the tests ship (tests/data) from two Debian packages:
# speech from alsa-utils' loudspeaker test voices, songs from nexuiz-music. Both are under the
# GPL, version 2 or later. Needs sox with Ogg Vorbis support and python3.
set -euo pipefail
cd "$(dirname "$0")/.."
out=tests/data
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

(cd "$work" && apt-get download alsa-utils nexuiz-music >/dev/null)
for deb in "$work"/*.deb; do dpkg -x "$deb" "$work/root"; done

# Speech: the eight voice clips in a row, each without the exact zeros that lead and trail it,
# so that the pauses hold the recording's own noise floor.
voices=()
for name in Front_Left Front_Center Front_Right Side_Left Side_Right Rear_Left Rear_Center Rear_Right; do
  sox "$work/root/usr/share/sounds/alsa/$name.wav" "$work/$name.raw"
  python3 - "$work/$name.raw" <<'PY'
import sys
path = sys.argv[1]
data = open(path, 'rb').read()
samples = [data[i:i + 2] for i in range(0, len(data), 2)]
first = next(i for i, s in enumerate(samples) if s != b'\0\0')
last = len(samples) - next(i for i, s in enumerate(reversed(samples)) if s != b'\0\0')
open(path, 'wb').write(b''.join(samples[first:last]))
PY
  voices+=(-t raw -r 48000 -e signed -b 16 -c 1 "$work/$name.raw")
done
sox "${voices[@]}" -C 8 "$out/speech.flac"

# Songs: 12 s from the middle of four tracks, at 48 kHz stereo with peaks at 0.7.
python3 -c "import zipfile, sys; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])" \
  "$work/root/usr/share/games/nexuiz/data/music.pk3" "$work/music"
for track in brokenlight desert3 calling-bogus sixtyfour_revisited; do
  sox "$work/music/sound/cdtracks/$track.ogg" -b 16 -C 8 "$out/song-$track.flac" \
    trim 60 12 gain -6 rate -v 48000 gain -n -3.1 dither -s
done
