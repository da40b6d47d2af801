#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "dsp/planar_buffer.h"
#include "framework/fx_inst.h"
#include "framework/param_table.h"

namespace sonavex {

/// One checked block of float planes. An output plane may be the same memory as its input plane.
struct PlanarBlock {
    std::span<const float> In(std::size_t channel) const {
        return frames == 0 ? std::span<const float>()
                           : std::span(reinterpret_cast<const float*>(inPlanes[channel]), frames);
    }
    /// All the room of a channel; exactly `frames` for an effect that keeps the length.
    std::span<float> Out(std::size_t channel) const {
        return roomFrames == 0
                   ? std::span<float>()
                   : std::span(reinterpret_cast<float*>(outPlanes[channel]), roomFrames);
    }

    uint8_t* const* inPlanes;
    uint8_t* const* outPlanes;
    std::size_t channels;
    std::size_t frames;
    std::size_t roomFrames;
    /// Set by an effect whose output is Output::kVariable.
    std::size_t producedFrames = 0;
};

/// What the effects with a class of their own have in common: 32-bit float in planes, parameters
/// described by a table, and the checks on every block. They differ from it by overriding.
class PlanarEffect : public CAFxInst {
public:
    /// Accepts well-formed float formats and then calls Configure. Any failure leaves the effect
    /// uninitialised; a refused format is not stored.
    HRESULT SetInputType(const AudioFormat* format) override;
    HRESULT GetInputType(AudioFormat* format) override;
    HRESULT GetBufferInfo(BufferInfo* info) override;
    HRESULT GetParamCount(uint32_t* count) override;
    HRESULT GetParamInfo(uint32_t index, ParamInfo* info) override;
    /// Takes the block apart, calls ProcessPlanar and puts the result together again.
    HRESULT ProcessData(const uint8_t* in, int32_t inBytes, uint8_t* out,
                        int32_t* outBytes) override;
    /// Checks the arguments and calls ProcessBlock under the lock.
    HRESULT ProcessPlanar(uint8_t* const* inPlanes, uint32_t inBytes, uint8_t* const* outPlanes,
                          int32_t* outBytes) override;

protected:
    /// How a block is refused. Most effects answer E_POINTER for a missing buffer, and look at
    /// their initialisation last.
    struct Refusals {
        HRESULT missingBuffer = E_POINTER;
        bool uninitialisedFirst = false;
        /// Sets the produced bytes to 0 whenever there is somewhere to write them.
        bool reportsNoOutput = false;
    };

    struct Traits {
        ParamTable params;
        bool takesInterleaved = false;    ///< Otherwise ProcessData answers E_NOTIMPL.
        bool takesNullWhenEmpty = false;  ///< An empty block needs no input pointer.
        std::size_t maxChannels = kMaxChannels;
        bool alwaysNeedsOutBytes = false;  ///< Even while the output is Output::kNone.
        /// Otherwise ProcessBlock takes the lock itself where it needs it, and the host calls
        /// neither SetInputType nor Reset while a block is processed.
        bool locksProcessing = true;
        Refusals refusals = {};
    };

    enum class Output {
        kSameLength,  ///< Too little room is refused, and the input's byte count is reported.
        kVariable,    ///< The effect keeps within the room and says how much it produced.
        kNone,        ///< Analysis: the output arguments may be null, and 0 bytes are reported.
    };

    struct BlockFrames {
        std::size_t in;
        std::size_t out;
    };

    PlanarEffect(DSP_ID effectId, const Traits& traits) : CAFxInst(effectId), m_traits(traits) {}

    /// A further test of a well-formed float format, before it is stored.
    virtual HRESULT CheckFormat(const AudioFormat& /*format*/) const { return S_OK; }
    /// Prepares for m_inputFormat, under the lock.
    virtual HRESULT Configure() { return S_OK; }
    virtual BlockFrames PreferredBlock() const = 0;
    /// May follow the effect's mode.
    virtual Output OutputKind() const { return Output::kSameLength; }
    virtual HRESULT ProcessBlock(PlanarBlock& block) = 0;

    std::size_t Channels() const { return m_inputFormat.nChannels; }
    uint32_t SampleRate() const { return m_inputFormat.nSamplesPerSec; }
    /// The whole frames in 1 / `divisor` of a second by the format's byte rate; at least one.
    std::size_t FramesInFractionOfSecond(uint32_t divisor) const;
    /// The checks of every block, as the traits and OutputKind have them.
    HRESULT CheckArguments(bool hasInput, int64_t inBytes, bool hasOutput, int32_t* outBytes) const;

private:
    HRESULT FirstRefusal(bool hasInput, int64_t inBytes, bool hasOutput,
                         const int32_t* outBytes) const;

    Traits m_traits;
    CPlanarBuffer m_inputPlanes;
    CPlanarBuffer m_outputPlanes;
};

}  // namespace sonavex
