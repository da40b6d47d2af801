#pragma once

#include <cstdint>

#include "platform/com/boundary.h"
#include "platform/com/unknown.h"
#include "platform/system/float_mode.h"
#include "siblings/common/stream.h"

namespace sonavex::companion {

/// The part that the companions' COM objects have in common: the format, the block sizes and the
/// checks on every block.
template <typename Interface>
class StreamObject : public ComObject<Interface> {
public:
    /// Only the tag, the channels, the rate and the width count. After a failure there is no
    /// format.
    HRESULT SetInputFormat(const AudioFormat* format) final {
        if (!format) return E_POINTER;
        m_hasFormat = false;
        if (!HasKnownTag(*format)) return VFW_E_TYPE_NOT_ACCEPTED;
        if (!IsWellFormed(*format) || !IsSupported(format->nChannels, format->nSamplesPerSec))
            return E_INVALIDARG;
        m_format = *format;
        const HRESULT result = CatchAtBoundary([this] { return Configure(); });
        m_hasFormat = Succeeded(result);
        return result;
    }

    HRESULT GetInputFormat(AudioFormat* format) final { return Report(m_format, format); }

    HRESULT GetInputBufferSize(uint32_t* bytes, uint32_t* align) final {
        return ReportSize(BlockFrames() * m_format.nBlockAlign, m_format.nBlockAlign, bytes, align);
    }

    HRESULT Process(const uint8_t* in, int32_t inBytes, uint8_t* out, int32_t* outBytes) final {
        if (!in || !out || !outBytes) return E_POINTER;
        if (inBytes < 0 || *outBytes < 0) return E_INVALIDARG;
        if (!m_hasFormat) return E_FAIL;
        const ScopedFlushToZero floatMode;
        WritableByteSpan output(out, out + *outBytes);
        const HRESULT result = CatchAtBoundary([&] {
            return ProcessBlock({in, in + inBytes}, output);
        });
        if (Succeeded(result)) *outBytes = static_cast<int32_t>(output.size());
        return result;
    }

protected:
    explicit StreamObject(IUnknown* outer) : ComObject<Interface>(outer) {}

    /// Prepares for Format().
    virtual HRESULT Configure() = 0;
    /// `out` arrives as the room and is cut to what was written.
    virtual HRESULT ProcessBlock(ByteSpan in, WritableByteSpan& out) = 0;

    const AudioFormat& Format() const { return m_format; }
    uint32_t BlockFrames() const { return PreferredFrames(m_format.nSamplesPerSec); }

    /// Answers a query that needs a format.
    template <typename T>
    HRESULT Report(const T& value, T* destination) const {
        if (!destination) return E_POINTER;
        if (!m_hasFormat) return E_FAIL;
        *destination = value;
        return S_OK;
    }

    HRESULT ReportSize(uint32_t size, uint32_t frameBytes, uint32_t* bytes, uint32_t* align) const {
        const HRESULT result = Report(size, bytes);
        return Failed(result) ? result : Report(frameBytes, align);
    }

private:
    AudioFormat m_format{};
    bool m_hasFormat = false;
};

}  // namespace sonavex::companion
