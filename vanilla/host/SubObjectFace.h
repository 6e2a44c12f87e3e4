// What the application object's sub-objects share: a class lists its interface's members once;
// late-bound callers also reach each one as "<interface>_<member>" (the names of the class's own
// default interface), running the same invoker. One face per class holds the three tables
// (the interface's, the aliases', both for IDispatch) and the class's type library.
#pragma once

#include <deque>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/com/automation.h"
#include "platform/com/typelib.h"

namespace host_faces {

class SubObjectFace {
public:
    // `itf` describes `members` (the same names, in slot order); the class's own interface is
    // `className` with a "_" in front.
    SubObjectFace(std::span<const platform::com::Member> members, const platform::com::InterfaceDesc& itf,
                  const char* className, const platform::com::IID& ownIid, const platform::com::CLSID& clsid,
                  const platform::com::GUID& libid);
    SubObjectFace(const SubObjectFace&) = delete;
    SubObjectFace& operator=(const SubObjectFace&) = delete;

    // The interface's members alone, the aliases alone, and both (what IDispatch answers).
    const platform::com::MemberTable& members() const { return own_; }
    const platform::com::MemberTable& aliases() const { return *aliases_; }
    const platform::com::MemberTable& all() const { return *all_; }
    const platform::com::InterfaceDesc& aliasInterface() const { return aliasDesc_; }
    const platform::com::TypeLibDesc& library() const { return library_; }

private:
    std::deque<std::string> names_;
    std::vector<platform::com::Member> aliasMembers_, allMembers_;
    std::vector<platform::com::FuncDesc> aliasFuncs_;
    std::string aliasName_;
    platform::com::InterfaceDesc aliasDesc_;
    platform::com::ImplDesc impls_[2];
    platform::com::CoClassDesc coclass_;
    const platform::com::InterfaceDesc* interfaces_[2];
    platform::com::TypeLibDesc library_;
    platform::com::MemberTable own_;
    // Made once the vectors they point into are filled.
    std::optional<platform::com::MemberTable> aliases_, all_;
};

}  // namespace host_faces
