#pragma once

#include <memory>

#include "sonavex/com.h"

namespace sonavex {

struct ReleaseReference {
    void operator()(IUnknown* object) const { object->Release(); }
};

/// Owns one reference to a COM object.
template <typename Interface>
using ComPtr = std::unique_ptr<Interface, ReleaseReference>;

}  // namespace sonavex
