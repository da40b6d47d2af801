#pragma once

#include "framework/effect_engine.h"

namespace sonavex {

/// Plays each block backwards. A host reverses a whole stream by sending its blocks from the end.
class CReverse final : public EffectEngine {
public:
    CReverse() : EffectEngine({}, Samples::kInteger) {}

    HRESULT CheckFormat(const AudioFormat& format) const override;
    HRESULT SetInputType(const AudioFormat& format) override;
    HRESULT GetBufferInfo(BufferInfo& info) override;
    /// Room beyond the block is filled with zeros.
    BlockResult Process(ByteSpan in, WritableByteSpan out) override;

private:
    AudioFormat m_format{};
};

}  // namespace sonavex
