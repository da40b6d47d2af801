#pragma once

#include <string>

namespace sonavex::host {

/// Whether a libsndfile format is an extensible WAV of float samples.
bool IsFloatWav(int format);

/// Some readers look for the size of a format extension even after the extensible part of a float
/// WAV's format chunk, and warn where they find none. This adds two bytes of zeros to the end of
/// the chunk, which readers that follow the chunk's size skip, in the room of the padding chunk
/// that libsndfile puts before the data without a peak chunk. A header laid out otherwise is left
/// as it is.
void PadFloatFormatChunk(const std::string& path);

}  // namespace sonavex::host
