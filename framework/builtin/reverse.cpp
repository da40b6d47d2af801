#include "framework/builtin/reverse.h"

#include <algorithm>
#include <cstring>

#include "framework/buffer_sizes.h"

namespace sonavex {

HRESULT CReverse::CheckFormat(const AudioFormat& format) const {
    if (!HasKnownTag(format)) return VFW_E_TYPE_NOT_ACCEPTED;
    return IsWellFormed(format, UINT16_MAX) ? S_OK : E_INVALIDARG;
}

HRESULT CReverse::SetInputType(const AudioFormat& format) {
    m_format = format;
    return S_OK;
}

HRESULT CReverse::GetBufferInfo(BufferInfo& info) {
    info.flags2 = 0;
    SetBufferFrames(info, m_format, 0, 0);
    return S_OK;
}

BlockResult CReverse::Process(ByteSpan in, WritableByteSpan out) {
    const std::size_t frameBytes = m_format.nBlockAlign;
    if (in.size() % frameBytes != 0 || out.size() < in.size())
        return BlockResult::Failure(E_INVALIDARG);

    // Copying first and swapping afterwards also works when both are the same memory.
    std::memmove(out.data(), in.data(), in.size());
    for (std::size_t front = 0, back = in.size(); back - front >= 2 * frameBytes;
         front += frameBytes) {
        back -= frameBytes;
        std::swap_ranges(&out[front], &out[front] + frameBytes, &out[back]);
    }
    std::ranges::fill(out.subspan(in.size()), 0);
    return BlockResult::Produced(in.size());
}

}  // namespace sonavex
