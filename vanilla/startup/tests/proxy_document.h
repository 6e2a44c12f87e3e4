// The document as the program reaches it, every call passed on to the real one except those
// the test's class answers itself: it gives Intercept (member name, arguments, result) and
// answers a result code to take the call, or nothing to pass it on.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>

#include "platform/com/dispatch.h"
#include "platform/com/object.h"

// Wraps a document's IDispatch so a test class can watch or answer the calls a program makes by
// name. GetIDsOfNames notes which name each id was given for, and Invoke uses that note to offer
// the call to Derived::Intercept before the document sees it. An id that was not first looked up
// through this object therefore goes straight to the document. The wrapped pointer must not be
// null, since it is used unchecked.
template <class Derived>
class ProxyDocument : public platform::com::ObjectBase<Derived, platform::com::IDispatch> {
public:
    explicit ProxyDocument(platform::com::Ptr<platform::com::IDispatch> document) : document_(std::move(document)) {}
    static platform::com::InterfaceMap interface_map() {
        static const platform::com::InterfaceEntry map[] = {
            platform::com::own<Derived, platform::com::IDispatch>(platform::com::IID_IDispatch)};
        return map;
    }

    platform::com::HRESULT GetTypeInfoCount(platform::com::UINT* count) override {
        return document_->GetTypeInfoCount(count);
    }
    platform::com::HRESULT GetTypeInfo(platform::com::UINT index, platform::com::LCID lcid,
                                       platform::com::ITypeInfo** out) override {
        return document_->GetTypeInfo(index, lcid, out);
    }
    platform::com::HRESULT GetIDsOfNames(platform::com::REFIID iid, platform::com::LPOLESTR* names,
                                         platform::com::UINT count, platform::com::LCID lcid,
                                         platform::com::DISPID* ids) override {
        const platform::com::HRESULT hr = document_->GetIDsOfNames(iid, names, count, lcid, ids);
        // Only names[0] is the member; any further names are its arguments. A failed lookup is not
        // noted, since its id stands for no member.
        if (hr == platform::com::S_OK && count > 0) names_[ids[0]] = platform::com::utf8_from_utf16(names[0]);
        return hr;
    }
    platform::com::HRESULT Invoke(platform::com::DISPID id, platform::com::REFIID iid, platform::com::LCID lcid,
                                  platform::com::WORD flags, platform::com::DISPPARAMS* params,
                                  platform::com::VARIANT* result, platform::com::EXCEPINFO* exception,
                                  platform::com::UINT* argError) override {
        const auto named = names_.find(id);
        // Intercept is not given the flags, so it cannot tell a property read from a write or a
        // method call by them.
        if (named != names_.end())
            if (const std::optional<platform::com::HRESULT> taken =
                    static_cast<Derived*>(this)->Intercept(named->second, params, result))
                return *taken;
        return document_->Invoke(id, iid, lcid, flags, params, result, exception, argError);
    }

private:
    platform::com::Ptr<platform::com::IDispatch> document_;
    // Holds the spelling the caller last used for each id, so Intercept compares against that
    // spelling.
    std::map<platform::com::DISPID, std::string> names_;
};
