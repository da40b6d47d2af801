#pragma once

#include <cstdint>
#include <vector>

#include "framework/effect_engine.h"

namespace sonavex {

/// Runs a float stream through an engine that takes integers only.
class SixteenBitBridge {
public:
    /// The format that such an engine is given. The byte rate and the extension stay the float
    /// stream's.
    static AudioFormat View(AudioFormat format);
    /// Turns the engine's block sizes into float bytes. The alignments stay the engine's.
    static void WidenSizes(BufferInfo& info);

    BlockResult Process(EffectEngine& engine, ByteSpan in, WritableByteSpan out);

private:
    std::vector<int16_t> m_input;
    std::vector<int16_t> m_output;
};

}  // namespace sonavex
