#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "dsp/format_check.h"
#include "dsp/pcm.h"
#include "framework/param_table.h"
#include "sonavex/effect.h"

namespace sonavex {

/// What an engine made of one block.
struct BlockResult {
    static BlockResult Produced(std::size_t bytes) { return {S_OK, bytes, true}; }
    /// The host's count and buffers are left as they were.
    static BlockResult Failure(HRESULT result) { return {result, 0, false}; }
    /// Success without output, which also leaves the host's count and buffers as they were.
    static BlockResult Untouched() { return {S_OK, 0, false}; }

    HRESULT result;
    std::size_t bytes;
    bool reportsBytes;
};

/// Adapts the engine of one effect id to CAFxInst, which checks pointers, locks, keeps the format
/// and converts between layouts. Apart from GetParam, Reset and the parameter descriptions, nothing
/// is called before SetInputType has succeeded.
class EffectEngine {
public:
    enum class Samples {
        kNative,   ///< The stream's own, float included.
        kInteger,  ///< A float stream reaches the engine as 16-bit PCM, and its format likewise.
    };
    enum class Layout {
        kInterleaved,  ///< Process; the base serves planar blocks through it too.
        kPlanar,       ///< ProcessPlanar; interleaved blocks are E_NOTIMPL.
    };

    virtual ~EffectEngine() = default;

    bool TakesFloat() const { return m_samples == Samples::kNative; }
    bool IsPlanar() const { return m_layout == Layout::kPlanar; }
    ParamTable Params() const { return m_params; }

    /// Asked about the host's own format before SetInputType.
    virtual HRESULT CheckFormat(const AudioFormat& format) const {
        return IsWellFormed(format) ? S_OK : E_INVALIDARG;
    }
    virtual HRESULT SetInputType(const AudioFormat& format) = 0;
    /// `format` arrives as the one that the host set.
    virtual HRESULT GetInputType(AudioFormat& /*format*/) { return S_OK; }
    /// The flags arrive at their usual values. Sizes count the engine's own samples.
    virtual HRESULT GetBufferInfo(BufferInfo& info) = 0;
    /// The layout of the output in the host's samples, given the format that the host set. A block
    /// align of 0 says that it is not known yet.
    virtual AudioFormat OutputFormat(const AudioFormat& input) const { return input; }

    virtual bool QueryParamFlag(uint32_t /*index*/) const { return false; }
    virtual HRESULT GetParamInfo(uint32_t index, ParamInfo& info) const {
        return DescribeParam(m_params, index, info);
    }
    virtual HRESULT SetParam(uint32_t /*index*/, const void* /*value*/) { return E_NOTIMPL; }
    virtual HRESULT GetParam(uint32_t /*index*/, void* /*value*/) { return E_NOTIMPL; }

    /// `out` is all the room that the host offered, and may be the same memory as `in`.
    virtual BlockResult Process(ByteSpan /*in*/, WritableByteSpan /*out*/) {
        return BlockResult::Failure(E_NOTIMPL);
    }
    /// No plane is null. The counts cover all channels.
    virtual BlockResult ProcessPlanar(const uint8_t* const* /*in*/, std::size_t /*inBytes*/,
                                      uint8_t* const* /*out*/, std::size_t /*roomBytes*/) {
        return BlockResult::Failure(E_NOTIMPL);
    }
    virtual HRESULT Reset() { return S_OK; }

protected:
    EffectEngine(ParamTable params, Samples samples, Layout layout = Layout::kInterleaved)
        : m_params(params), m_samples(samples), m_layout(layout) {}

private:
    ParamTable m_params;
    Samples m_samples;
    Layout m_layout;
};

class CComLoader;

/// Makes the adapter of an id. The loader is the instance's own, and outlives the adapter.
using EngineFactory = std::unique_ptr<EffectEngine> (*)(DSP_ID id, CComLoader& loader);

}  // namespace sonavex
