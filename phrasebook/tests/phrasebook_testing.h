// What the phrasebook tests share: a body run on a thread of its own (the locale record and
// the active language are per thread, filled once), and objects created by ProgID from the
// registered module, as the VB callers create them.
#pragma once

#include <gtest/gtest.h>

#include <charconv>
#include <functional>
#include <string>
#include <thread>

#include "platform/com/late.h"
#include "platform/com/loader.h"
#include "platform/com/runtime.h"
#include "platform/vb/error.h"
#include "platform/vb/locale.h"

namespace phrasebook_testing {

// A number in its shortest exact form.
inline std::string numberText(double d) {
    char buffer[64];
    auto r = std::to_chars(buffer, buffer + sizeof buffer, d);
    return std::string(buffer, r.ptr);
}

// What a call gives as text, or "error N" for the run-time error it raises.
inline std::string outcomeText(const std::function<std::string()>& call) {
    try {
        return call();
    } catch (const platform::vb::VbError& e) {
        return "error " + std::to_string(e.number());
    }
}

// Runs `body` on a new thread with `locale` pinned for the run time; failures of GoogleTest
// assertions there are reported as usual.
inline void onFreshThread(const platform::vb::Locale& locale, const std::function<void()>& body) {
    const platform::vb::Locale saved = platform::vb::userLocale();
    platform::vb::setUserLocale(locale);
    std::thread(body).join();
    platform::vb::setUserLocale(saved);
}

// Registers the module at `path` and creates `progid` as a late-bound object.
inline platform::com::Late createRegistered(const char* path, const char* progid) {
    using namespace platform::com;
    std::string error;
    auto* module = ModuleLoader::load(path, &error);
    EXPECT_NE(module, nullptr) << error;
    if (!module) return {};
    auto reg = module->function<HRESULT (*)()>("DllRegisterServer");
    EXPECT_TRUE(reg && reg() == S_OK);
    Ptr<IDispatch> object;
    EXPECT_EQ(Runtime::create_by_progid(progid, nullptr, IID_IDispatch, object.put_void()), S_OK) << progid;
    return Late(std::move(object));
}

}  // namespace phrasebook_testing
