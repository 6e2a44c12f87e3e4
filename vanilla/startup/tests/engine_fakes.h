// Stand-ins for engine objects a test wants to script: one class whose members (the names the
// demand-load loaders and the views reach) answer through handlers the test sets, each call
// recorded as "Name arg,arg".
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/com/automation.h"
#include "platform/com/object.h"
#include "platform/vb/convert.h"

namespace engine_fakes {

namespace com = platform::com;

// Lets a test script a late-bound object: it stores handlers by member name, and calls arriving
// through the member table run them. Each table row leads to an instantiation of one function
// template, which gathers the arguments, logs the call, then finds the handler by name and passes
// its answer back as the result. Handlers and log are public, so a test sets the first before the
// code under test runs and reads the second afterwards. IdList builds on this to fake a walkable
// list of ids.
class FakeObject final : public com::ObjectBase<FakeObject, com::DispatchImpl<FakeObject, com::IDispatch>> {
public:
    using Handler = std::function<com::Variant(const std::vector<com::Variant>&)>;
    std::map<std::string, Handler> handlers;
    // In call order, and nothing here empties it: a test that checks a later step by itself has to
    // clear it first.
    std::vector<std::string> calls;

    // Answers the member with a fixed value.
    FakeObject& answer(const std::string& member, com::Variant value) {
        // The value is captured by copy and the arguments are ignored, so each call gets the same
        // answer; a second answer for a member replaces the first.
        handlers[member] = [value](const std::vector<com::Variant>&) { return value; };
        return *this;
    }
    // A new reference as a variant, for a handler's answer.
    com::Variant ref() {
        // Counted before adopt, which takes over a reference instead of adding one.
        AddRef();
        return com::Variant::adopt(static_cast<com::IDispatch*>(this));
    }

    static com::InterfaceMap interface_map() {
        static const com::InterfaceEntry map[] = {com::own<FakeObject, com::IDispatch>(com::IID_IDispatch)};
        return map;
    }
    static const com::MemberTable& member_table() {
        using namespace platform::com;
        static constexpr ParamDesc one[] = {{"a", VT_VARIANT}};
        static constexpr ParamDesc two[] = {{"a", VT_VARIANT}, {"b", VT_VARIANT}};
        // The number in Answer<N> is the row's position in kNames: Answer<2> logs and looks up
        // "DatasourceFor". A new row needs its name at the matching position there, or its calls
        // run under another member's name.
        static const Member members[] = {
            {"AreasContaining", DISPID_AUTO, INVOKE_FUNC, two, &Answer<0>},
            {"Area", DISPID_AUTO, INVOKE_PROPERTYGET, one, &Answer<1>},
            {"DatasourceFor", DISPID_AUTO, INVOKE_FUNC, one, &Answer<2>},
            {"IsConnected", DISPID_AUTO, INVOKE_FUNC, one, &Answer<3>},
            {"NumPagedInQuadrants", DISPID_AUTO, INVOKE_PROPERTYGET, {}, &Answer<4>},
            {"First", DISPID_AUTO, INVOKE_FUNC, {}, &Answer<5>},
            {"Next", DISPID_AUTO, INVOKE_FUNC, {}, &Answer<6>},
            {"Count", DISPID_AUTO, INVOKE_PROPERTYGET, {}, &Answer<7>},
            {"FileName", DISPID_AUTO, INVOKE_PROPERTYGET, {}, &Answer<8>},
            {"AreaID", DISPID_AUTO, INVOKE_PROPERTYGET, {}, &Answer<9>},
            {"Visible", DISPID_AUTO, INVOKE_PROPERTYGET, {}, &Answer<10>},
            {"SourceName", DISPID_AUTO, INVOKE_PROPERTYGET, {}, &Answer<11>},
            {"Left", DISPID_AUTO, INVOKE_PROPERTYGET, {}, &Answer<12>},
            {"Bottom", DISPID_AUTO, INVOKE_PROPERTYGET, {}, &Answer<13>},
            {"Width", DISPID_AUTO, INVOKE_PROPERTYGET, {}, &Answer<14>},
            {"Height", DISPID_AUTO, INVOKE_PROPERTYGET, {}, &Answer<15>},
        };
        static const MemberTable table(members);
        return table;
    }

private:
    // These spellings are the keys looked up in handlers, where case counts: a handler stored
    // under "count" is not found for "Count".
    static constexpr const char* kNames[] = {"AreasContaining", "Area",  "DatasourceFor", "IsConnected",
                                             "NumPagedInQuadrants", "First", "Next",       "Count",
                                             "FileName",        "AreaID", "Visible",      "SourceName",
                                             "Left",            "Bottom", "Width",        "Height"};
    template <int I>
    static com::HRESULT Answer(void* self, const com::Call& call) {
        auto& fake = *static_cast<FakeObject*>(self);
        std::vector<com::Variant> args;
        std::string text = kNames[I];
        for (com::UINT i = 0; i < call.count; ++i) {
            args.emplace_back(call.arg(i));
            // Arguments 3 and 4 give "AreasContaining 3,4"; a call without arguments leaves the
            // bare name.
            text += (i == 0 ? " " : ",") + platform::vb::CStr(args.back());
        }
        // Logged before the lookup, so a call that has no handler and fails still shows in calls.
        fake.calls.push_back(text);
        const auto handler = fake.handlers.find(kNames[I]);
        if (handler == fake.handlers.end()) return com::DISP_E_MEMBERNOTFOUND;
        com::Variant answer = handler->second(args);
        answer.detach(call.result);
        return com::S_OK;
    }
};

// An id list as the engine hands it out: First starts the walk, Next gives each id, then -1.
inline com::Ptr<FakeObject> IdList(std::vector<std::int32_t> ids) {
    auto list = com::make_object<FakeObject>();
    // Shared by both handlers, so that First can rewind the position Next advances; a copy in each
    // would leave First without effect.
    auto next = std::make_shared<std::size_t>(0);
    list->answer("Count", com::Variant(static_cast<std::int32_t>(ids.size())));
    list->handlers["First"] = [next](const std::vector<com::Variant>&) {
        *next = 0;
        return com::Variant();
    };
    list->handlers["Next"] = [ids, next](const std::vector<com::Variant>&) {
        // With ids 7 and 9, Next gives 7, 9, then -1 on each further call until First rewinds; an
        // empty list gives -1 at once.
        return com::Variant(*next < ids.size() ? ids[(*next)++] : std::int32_t{-1});
    };
    return list;
}

}  // namespace engine_fakes
