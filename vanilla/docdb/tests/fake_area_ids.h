// A stand-in for the engine's document whose AreaFIDs answers feature ids from a table, as
// the validation's tests and bench give them.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "platform/com/automation.h"
#include "platform/com/object.h"
#include "platform/vb/convert.h"

namespace fake_area_ids {

namespace com = platform::com;

// An IIntegers list: First rewinds, Next gives the current number and steps on (-1 past the
// end), Count.
class FakeIntegers final : public com::ObjectBase<FakeIntegers, com::DispatchImpl<FakeIntegers, com::IDispatch>> {
public:
    // The entry table is a function-local static because the returned map refers to it and is used
    // after the call ends.
    static com::InterfaceMap interface_map() {
        static const com::InterfaceEntry map[] = {com::own<FakeIntegers, com::IDispatch>(com::IID_IDispatch)};
        return map;
    }
    static const com::MemberTable& member_table();
    std::vector<std::int32_t> values;
    // Zero-based index of the number Next gives. It stops at values.size(), so further calls past
    // the end go on giving -1 until First sets it back to 0.
    std::size_t at = 0;
};

// AreaFIDs answers the list of `ids` for an area, nothing for another, and fails for one in
// `failing`.
class FakeDocument final : public com::ObjectBase<FakeDocument, com::DispatchImpl<FakeDocument, com::IDispatch>> {
public:
    static com::InterfaceMap interface_map() {
        static const com::InterfaceEntry map[] = {com::own<FakeDocument, com::IDispatch>(com::IID_IDispatch)};
        return map;
    }
    static const com::MemberTable& member_table();
    // Feature ids by area id. An area with an empty vector still answers a list object, with Count
    // 0, while an area that is absent answers no object.
    std::map<std::int32_t, std::vector<std::int32_t>> ids;
    std::set<std::int32_t> failing;
};

inline constexpr com::ParamDesc kFakeRet[] = {{"pVal", com::VT_VARIANT, com::PARAM_RETVAL}};
inline constexpr com::ParamDesc kFakeOneRet[] = {{"a", com::VT_VARIANT}, {"pVal", com::VT_VARIANT, com::PARAM_RETVAL}};

inline const com::MemberTable& FakeIntegers::member_table() {
    static const com::Member members[] = {
        {"First", com::DISPID_AUTO, com::INVOKE_FUNC, kFakeRet,
         [](void* self, const com::Call&) -> com::HRESULT {
             static_cast<FakeIntegers*>(self)->at = 0;
             return com::S_OK;
         }},
        {"Next", com::DISPID_AUTO, com::INVOKE_FUNC, kFakeRet,
         [](void* self, const com::Call& c) -> com::HRESULT {
             auto* list = static_cast<FakeIntegers*>(self);
             // The index moves only in the branch that finds a number. With values {7, 9}, three
             // calls give 7, 9 and -1, and the index ends at 2.
             const std::int32_t value = list->at < list->values.size() ? list->values[list->at++] : -1;
             com::Variant(value).detach(c.result);
             return com::S_OK;
         }},
        {"Count", com::DISPID_AUTO, com::INVOKE_PROPERTYGET, kFakeRet,
         [](void* self, const com::Call& c) -> com::HRESULT {
             // Counts the whole list, wherever Next has got to.
             com::Variant(static_cast<std::int32_t>(static_cast<FakeIntegers*>(self)->values.size())).detach(c.result);
             return com::S_OK;
         }},
    };
    static const com::MemberTable table(members);
    return table;
}

inline const com::MemberTable& FakeDocument::member_table() {
    static const com::Member members[] = {
        {"AreaFIDs", com::DISPID_AUTO, com::INVOKE_FUNC, kFakeOneRet,
         [](void* self, const com::Call& c) -> com::HRESULT {
             auto* document = static_cast<FakeDocument*>(self);
             const std::int32_t area = platform::vb::CLng(c.arg(0));
             // Tested before the table is searched, so an area in both `failing` and `ids` fails.
             if (document->failing.contains(area)) return com::E_FAIL;
             const auto found = document->ids.find(area);
             // Succeeds without writing c.result, which lets a caller's handling of a missing list
             // be tested apart from a failed call.
             if (found == document->ids.end()) return com::S_OK;
             com::Ptr<FakeIntegers> list = com::make_object<FakeIntegers>();
             // The ids are copied into a new list on each call, so every caller has its own
             // position and reading one list does not disturb another or the table.
             list->values = found->second;
             // The local Ptr gives up its reference when the lambda returns. This extra one is
             // what the adopted Variant carries out to the caller; without it the list would be
             // destroyed before it could be read.
             list->AddRef();
             com::Variant::adopt(static_cast<com::IDispatch*>(list.get())).detach(c.result);
             return com::S_OK;
         }},
    };
    static const com::MemberTable table(members);
    return table;
}

}  // namespace fake_area_ids
