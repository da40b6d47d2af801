#pragma once

#include <atomic>
#include <cstdint>

#include "sonavex/com.h"

namespace sonavex {

/// Counts as a live object of its module for as long as it exists.
class CBaseObject {
public:
    CBaseObject() { ++s_liveObjects; }
    ~CBaseObject() { --s_liveObjects; }
    CBaseObject(const CBaseObject&) = delete;
    CBaseObject& operator=(const CBaseObject&) = delete;

    static int32_t ObjectsActive() { return s_liveObjects; }

private:
    static inline std::atomic<int32_t> s_liveObjects{0};
};

/// Reference counting and aggregation. An object starts without references, and its last
/// NonDelegatingRelease destroys it.
class CUnknown : private CBaseObject {
public:
    /// Serves IUnknown; derived classes add their interfaces.
    virtual HRESULT NonDelegatingQueryInterface(const GUID& iid, void** out);
    uint32_t NonDelegatingAddRef() { return ++m_references; }
    uint32_t NonDelegatingRelease();

    virtual ~CUnknown() = default;

protected:
    explicit CUnknown(IUnknown* outer) : m_owner(outer ? outer : &m_inner) {}

    /// The aggregating object, or else the object's own IUnknown.
    IUnknown& Owner() const { return *m_owner; }

private:
    /// The IUnknown that never forwards to an aggregating object.
    class INonDelegatingUnknown final : public IUnknown {
    public:
        explicit INonDelegatingUnknown(CUnknown& object) : m_object(object) {}

        HRESULT QueryInterface(const GUID& iid, void** out) override {
            return m_object.NonDelegatingQueryInterface(iid, out);
        }
        uint32_t AddRef() override { return m_object.NonDelegatingAddRef(); }
        uint32_t Release() override { return m_object.NonDelegatingRelease(); }

    private:
        CUnknown& m_object;
    };

    INonDelegatingUnknown m_inner{*this};
    IUnknown* m_owner;
    std::atomic<uint32_t> m_references{0};
};

/// Base of an aggregatable object that offers one interface, identified by `Interface::kIid`.
template <typename Interface>
class ComObject : public CUnknown, public Interface {
public:
    HRESULT QueryInterface(const GUID& iid, void** out) final {
        return Owner().QueryInterface(iid, out);
    }
    uint32_t AddRef() final { return Owner().AddRef(); }
    uint32_t Release() final { return Owner().Release(); }

    HRESULT NonDelegatingQueryInterface(const GUID& iid, void** out) override {
        if (!out || iid != Interface::kIid) return CUnknown::NonDelegatingQueryInterface(iid, out);
        *out = static_cast<Interface*>(this);
        AddRef();
        return S_OK;
    }

protected:
    explicit ComObject(IUnknown* outer) : CUnknown(outer) {}
};

}  // namespace sonavex
