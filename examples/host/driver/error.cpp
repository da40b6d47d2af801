/*
 * Turns a failed result code into an exception: Check returns a code that Failed does not count as
 * a failure unchanged, and otherwise throws an Error that carries the code and its name.
 */
#include "driver/error.h"

namespace sonavex::host {
std::string NameOfResult(HRESULT result) {
    switch (result) {
        case E_NOTIMPL: return "E_NOTIMPL";
        case E_POINTER: return "E_POINTER";
        case E_FAIL: return "E_FAIL";
        case E_UNEXPECTED: return "E_UNEXPECTED";
        case E_OUTOFMEMORY: return "E_OUTOFMEMORY";
        case E_INVALIDARG: return "E_INVALIDARG";
        case VFW_E_TYPE_NOT_ACCEPTED: return "VFW_E_TYPE_NOT_ACCEPTED";
        default: return "code " + std::to_string(result);
    }
}

HRESULT Check(HRESULT result, std::string_view what) {
    if (Failed(result)) throw Error(std::string(what) + " (" + NameOfResult(result) + ")", result);
    return result;
}

}  // namespace sonavex::host
