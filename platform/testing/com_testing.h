// A dispatch object for tests and benches that lives on the stack: it counts its references
// (starting with one, the test's own, never deleting itself) and answers IUnknown and
// IDispatch only; a test overrides Invoke, everything else answers E_NOTIMPL.
#pragma once

#include "platform/com/dispatch.h"

namespace platform::com::fakes {

struct StackDispatch : InvokeOnlyDispatch {
    ULONG refs = 1;

    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IDispatch) {
            *out = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }
};

}  // namespace platform::com::fakes
