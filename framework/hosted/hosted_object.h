#pragma once

#include <cstdint>

#include "framework/effect_engine.h"

// Calls that have the same form on every companion's object.

namespace sonavex {

template <typename Object>
HRESULT QueryBufferSizes(Object& object, BufferInfo& info) {
    const HRESULT in = object.GetInputBufferSize(&info.inBytes, &info.inAlign);
    const HRESULT out = object.GetOutputBufferSize(&info.outBytes, &info.outAlign);
    return Failed(in) || Failed(out) ? E_FAIL : S_OK;
}

template <typename Object>
BlockResult ProcessThrough(Object& object, ByteSpan in, WritableByteSpan out) {
    if (out.size() > INT32_MAX) return BlockResult::Failure(E_INVALIDARG);
    auto outBytes = static_cast<int32_t>(out.size());
    const HRESULT result =
        object.Process(in.data(), static_cast<int32_t>(in.size()), out.data(), &outBytes);
    return Failed(result) ? BlockResult::Failure(result) : BlockResult::Produced(outBytes);
}

}  // namespace sonavex
