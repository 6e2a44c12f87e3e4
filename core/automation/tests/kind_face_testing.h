// The kind-face tests' shared pieces: a drawn object's own face as a script holds it, and the
// registration of a face that begins with IMapObject's members.
#pragma once

#include <gtest/gtest.h>

#include <span>

#include "core/automation/OABASE.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/POLYLINE.h"
#include "core/view/MAPOBJ.h"
#include "platform/com/automation.h"
#include "platform/com/late.h"
#include "platform/com/object.h"
#include "platform/com/typelib.h"

namespace kindtest {

// The face I the object's wrapper answers for iid.
template <class I>
platform::com::Ptr<I> Ask(clsDrawnObject& object, REFIID iid) {
    platform::com::Ptr<I> face;
    EXPECT_EQ(object.GetInterface(iid, face.put_void()), platform::com::S_OK);
    return face;
}

// A face as a script holds it: its own IDispatch, not the wrapper's (the feature face).
template <class I>
platform::com::Late Script(const platform::com::Ptr<I>& face) {
    return platform::com::Late(static_cast<platform::com::IDispatch*>(face.get()));
}

// The OrbelCore description of the face iid, checked as a kind face's: dual, IMapObject's
// members first as IMapObject describes them, and registered with a member table that agrees
// with it. Null (and a failure) when it is not registered.
inline const platform::com::InterfaceDesc* RegisteredKindFace(const IID& iid) {
    namespace com = platform::com;
    const com::InterfaceDesc* itf = FindOrbelCoreInterface(iid);
    EXPECT_NE(itf, nullptr);
    if (!itf) return nullptr;
    EXPECT_EQ(itf->kind, com::InterfaceKind::Dual) << itf->name;
    const auto shared = MapObjectFuncDescs();
    EXPECT_GE(itf->members.size(), shared.size()) << itf->name;
    for (std::size_t i = 0; i < shared.size() && i < itf->members.size(); ++i) {
        EXPECT_STREQ(itf->members[i].name, shared[i].name) << itf->name;
        EXPECT_EQ(itf->members[i].kind, shared[i].kind) << itf->name;
    }
    bool registered = false;
    for (const clsOrbelCoreInterface& entry : OrbelCoreInterfaces()) {
        if (entry.itf != itf) continue;
        EXPECT_NE(entry.members, nullptr) << itf->name;
        if (entry.members) {
            EXPECT_TRUE(com::member_table_differences(entry.members(), *itf).empty()) << itf->name;
        }
        registered = true;
    }
    EXPECT_TRUE(registered) << itf->name;
    return itf;
}

// Runs `check` twice on the object's faces: once the object's wrapper has moved to an object
// of another class (as a mutation moves it; that object's ID is 42), then once the wrapper is
// detached. Afterwards the face's IMapObject members fail as well and write nothing.
template <class F>
void WithAnotherClassThenDetached(clsDrawnObject& object, IMapObject* face, F&& check) {
    clsPolyline line(42);
    clsObjectReplacement replaced{&object, &line};
    object.Notify(NOTIFY_WRAPPER_REATTACH, &replaced);
    ASSERT_EQ(object.GetWrapper(), nullptr);
    ASSERT_NE(line.GetWrapper(), nullptr);
    std::int32_t id = 0;
    EXPECT_EQ(face->get_ID(&id), platform::com::S_OK) << "IMapObject's members take any drawn object";
    EXPECT_EQ(id, 42);
    for (const char* state : {"another class", "detached"}) {
        SCOPED_TRACE(state);
        check();
        line.NotifyRemoved();
    }
    std::int32_t idAfter = 7;
    EXPECT_EQ(face->get_ID(&idAfter), E_FAIL);
    EXPECT_EQ(idAfter, 7);
    EXPECT_EQ(face->MoveTo(1.0, 2.0), E_FAIL);
}

// One of a face's own members as its description gives it.
struct OwnMember {
    const char* name;
    DISPID id;
    const char* help;
};

// The face's own members, after IMapObject's, are exactly these; and a coclass that clients
// cannot create has it as its default interface.
inline void ExpectOwnMembers(const platform::com::InterfaceDesc& itf, const CLSID& coclass,
                             std::span<const OwnMember> own) {
    namespace com = platform::com;
    const std::size_t shared = MapObjectFuncDescs().size();
    ASSERT_EQ(itf.members.size(), shared + own.size()) << itf.name;
    for (std::size_t i = 0; i < own.size(); ++i) {
        const com::FuncDesc& f = itf.members[shared + i];
        EXPECT_STREQ(f.name, own[i].name);
        EXPECT_EQ(f.id, own[i].id) << own[i].name;
        EXPECT_STREQ(f.help, own[i].help) << own[i].name;
    }
    const com::CoClassDesc* described = com::find_coclass(OrbelCoreTypeLib(), coclass);
    ASSERT_NE(described, nullptr) << itf.name;
    EXPECT_FALSE(described->creatable);
    EXPECT_EQ(com::default_interface(*described, false), &itf);
}

}  // namespace kindtest
