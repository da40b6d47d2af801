#pragma once

#include <new>
#include <stdexcept>

#include "sonavex/result.h"

namespace sonavex {

/// Runs an operation that was called from another module, which no exception may reach.
template <typename Operation>
HRESULT CatchAtBoundary(Operation&& operation) noexcept {
    try {
        return operation();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (const std::length_error&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}

}  // namespace sonavex
