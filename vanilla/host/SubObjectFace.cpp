/*
 * Builds, in one constructor, the three lookup tables and the type library of a sub-object class
 * from a single member list. The steps run in dependency order: alias rows, then the joined list,
 * then the descriptions, and last the tables that view the finished vectors.
 */
#include "vanilla/host/SubObjectFace.h"

using namespace platform::com;

namespace host_faces {

namespace {

// The aliases' identifiers sit a block above the interface's, so the two never meet.
constexpr DISPID AliasOffset = 0x10000;

}  // namespace

SubObjectFace::SubObjectFace(std::span<const Member> members, const InterfaceDesc& itf, const char* className,
                             const IID& ownIid, const CLSID& clsid, const GUID& libid)
    : aliasName_(std::string("_") + className),
      aliasDesc_{},
      impls_{},
      coclass_{},
      interfaces_{},
      library_{},
      own_(members, &itf) {
    aliasMembers_.reserve(members.size());
    for (std::size_t i = 0; i < members.size(); ++i) {
        const Member& m = members[i];
        // For a member Add of an interface IFoo the alias is IFoo_Add, and an own id of 3 becomes
        // 0x10003. names_ is a deque, so adding a string leaves the earlier c_str() pointers
        // valid.
        names_.push_back(std::string(itf.name) + "_" + m.name);
        aliasMembers_.push_back({names_.back().c_str(), own_.dispid(i) + AliasOffset, m.kind, m.params, m.invoke});
    }
    allMembers_.assign(members.begin(), members.end());
    allMembers_.insert(allMembers_.end(), aliasMembers_.begin(), aliasMembers_.end());
    for (const Member& m : aliasMembers_) aliasFuncs_.push_back({m.name, m.id, m.kind, m.params});
    aliasDesc_ = {aliasName_.c_str(), ownIid, InterfaceKind::Dual, aliasFuncs_};
    impls_[0] = {&aliasDesc_, IMPLTYPEFLAG_FDEFAULT};
    impls_[1] = {&itf, 0};
    coclass_ = {className, clsid, false, impls_};
    interfaces_[0] = &aliasDesc_;
    interfaces_[1] = &itf;
    library_ = {className, libid, 1, 0, 0x409, nullptr, std::span(&coclass_, 1), interfaces_};
    aliases_.emplace(std::span<const Member>(aliasMembers_), &aliasDesc_);
    all_.emplace(std::span<const Member>(allMembers_), &itf);
}

}  // namespace host_faces
