#include <gtest/gtest.h>

#include "core/automation/OAWRAP.h"
#include "core/objects/DRAWNOBJ.h"
#include "platform/testing/testing.h"

namespace {

// An attached wrapper with one client reference, made by hand (not through the object's
// factory) so that each wrapper class can be put on a plain drawn object.
IUnknown* AttachWith(clsWrapperBase* (*factory)(), clsDrawnObject& object) {
    clsWrapperBase* wrapper = factory();
    wrapper->AttachObject(&object);
    wrapper->AddRef();  // the attachment's
    void* unknown = nullptr;
    EXPECT_EQ(wrapper->QueryInterface(IID_IUnknown, &unknown), S_OK);
    return static_cast<IUnknown*>(unknown);
}

clsObjectWrapper* AsWrapper(IUnknown* unknown) { return static_cast<clsObjectWrapper*>(unknown); }

void* CoreObject(IUnknown* unknown, REFCLSID clsid, HRESULT expected = S_OK) {
    void* out = &out;
    EXPECT_EQ(unknown->QueryInterface(clsid, &out), expected);
    return out;
}

}  // namespace

TEST(ObjectWrapper, ClassIdentifiersOfEachWrapperYieldTheCoreObjectUncounted) {
    struct Case {
        clsWrapperBase* (*factory)();
        bool object, feature, polyline;
        const char* what;
    };
    const Case cases[] = {
        {&NewMapObjectWrapper, true, false, false, "MapObject"},
        {&NewMapFeatureWrapper, true, true, false, "MapFeature"},
        {&NewMapPolylineWrapper, true, true, true, "MapPolyline"},
    };
    for (const Case& c : cases) {
        clsDrawnObject object;
        IUnknown* unknown = AttachWith(c.factory, object);
        const ULONG count = AsWrapper(unknown)->GetRefCount();
        const std::int32_t core = object.GetRefCount();
        const std::pair<const CLSID*, bool> ids[] = {
            {&CLSID_MapObject, c.object}, {&CLSID_MapFeature, c.feature}, {&CLSID_MapPolyline, c.polyline}};
        for (auto [clsid, answers] : ids) {
            void* out = CoreObject(unknown, *clsid, answers ? S_OK : E_NOINTERFACE);
            EXPECT_EQ(out, answers ? static_cast<void*>(&object) : nullptr) << c.what << " " << clsid->to_string();
        }
        EXPECT_EQ(AsWrapper(unknown)->GetRefCount(), count) << c.what;
        EXPECT_EQ(object.GetRefCount(), core) << c.what;
        // IUnknown is the wrapper whichever face asks.
        void* again = nullptr;
        EXPECT_EQ(unknown->QueryInterface(IID_IUnknown, &again), S_OK);
        EXPECT_EQ(again, unknown);
        static_cast<IUnknown*>(again)->Release();
        unknown->Release();
        EXPECT_EQ(object.GetWrapper(), nullptr) << c.what;
    }
}

TEST(ObjectWrapper, ListensWhileAttachedAndParksInItsClassPool) {
    clsDrawnObject object;
    const std::int32_t handlers = object.GetNotifier().GetHandlerCount();
    void* out = nullptr;
    ASSERT_EQ(object.GetInterface(IID_IUnknown, &out), S_OK);
    IUnknown* unknown = static_cast<IUnknown*>(out);
    ASSERT_NE(dynamic_cast<clsObjectWrapper*>(unknown), nullptr);
    EXPECT_EQ(object.GetNotifier().GetHandlerCount(), handlers + 1);
    EXPECT_EQ(object.GetRefCount(), 1);
    clsDrawnObject* attached = nullptr;
    EXPECT_EQ(AsWrapper(unknown)->ObjectOrFail(&attached), S_OK);
    EXPECT_EQ(attached, &object);

    const std::int32_t parked = GetObjectWrapperPool()->GetCount();
    EXPECT_EQ(unknown->Release(), 1u);
    EXPECT_EQ(GetObjectWrapperPool()->GetCount(), parked + 1);
    EXPECT_EQ(object.GetNotifier().GetHandlerCount(), handlers);
    EXPECT_EQ(object.GetRefCount(), 0);

    // The next object of the class takes the parked wrapper.
    clsDrawnObject other;
    ASSERT_EQ(other.GetInterface(IID_IUnknown, &out), S_OK);
    EXPECT_EQ(out, unknown);
    EXPECT_EQ(GetObjectWrapperPool()->GetCount(), parked);
    static_cast<IUnknown*>(out)->Release();
}

TEST(ObjectWrapper, RemovedObjectDetachesItsWrapper) {
    clsDrawnObject object;
    IUnknown* unknown = AttachWith(&NewMapFeatureWrapper, object);
    const std::int32_t handlers = object.GetNotifier().GetHandlerCount();
    object.NotifyRemoved();
    EXPECT_EQ(object.GetWrapper(), nullptr);
    EXPECT_EQ(object.GetRefCount(), 0);
    EXPECT_EQ(object.GetNotifier().GetHandlerCount(), handlers - 1);
    clsDrawnObject* attached = &object;
    EXPECT_EQ(AsWrapper(unknown)->ObjectOrFail(&attached), E_FAIL);
    EXPECT_EQ(attached, nullptr);
    EXPECT_EQ(CoreObject(unknown, CLSID_MapFeature), nullptr);
    // The client's last reference destroys the detached wrapper rather than parking it.
    const std::int32_t parked = GetFeatureWrapperPool()->GetCount();
    EXPECT_EQ(unknown->Release(), 1u);
    EXPECT_EQ(GetFeatureWrapperPool()->GetCount(), parked);
}

TEST(ObjectWrapper, ReplacementMovesTheWrapperToTheNewObject) {
    clsDrawnObject oldObject, newObject, stranger;
    IUnknown* unknown = AttachWith(&NewMapFeatureWrapper, oldObject);
    const ULONG count = AsWrapper(unknown)->GetRefCount();

    // A replacement of another object is not this wrapper's business.
    clsObjectReplacement notMine{&stranger, &newObject};
    oldObject.Notify(NOTIFY_WRAPPER_REATTACH, &notMine);
    EXPECT_EQ(AsWrapper(unknown)->GetDrawnObject(), &oldObject);

    clsObjectReplacement replacement{&oldObject, &newObject};
    oldObject.Notify(NOTIFY_WRAPPER_REATTACH, &replacement);
    EXPECT_EQ(AsWrapper(unknown)->GetDrawnObject(), &newObject);
    EXPECT_EQ(newObject.GetWrapper(), AsWrapper(unknown));
    EXPECT_EQ(oldObject.GetWrapper(), nullptr);
    EXPECT_EQ(oldObject.GetRefCount(), 0);
    EXPECT_EQ(newObject.GetRefCount(), 1);
    EXPECT_EQ(AsWrapper(unknown)->GetRefCount(), count);
    EXPECT_EQ(CoreObject(unknown, CLSID_MapObject), &newObject);

    // It now follows the new object only.
    oldObject.NotifyRemoved();
    EXPECT_EQ(AsWrapper(unknown)->GetDrawnObject(), &newObject);
    newObject.NotifyRemoved();
    EXPECT_EQ(AsWrapper(unknown)->GetDrawnObject(), nullptr);
    unknown->Release();
}

TEST(ObjectWrapper, ClientReferenceOutlivesItsObject) {
    auto* object = new clsDrawnObject;
    void* out = nullptr;
    ASSERT_EQ(object->GetInterface(IID_IUnknown, &out), S_OK);
    IUnknown* unknown = static_cast<IUnknown*>(out);
    // The destructor reports the reference the wrapper still holds, then detaches it.
    platform::testing::scriptedPrompter().expect(1, "ref'd on destruction");
    delete object;

    clsDrawnObject* attached = nullptr;
    EXPECT_EQ(AsWrapper(unknown)->ObjectOrFail(&attached), E_FAIL);
    EXPECT_EQ(CoreObject(unknown, CLSID_MapObject), nullptr);
    const std::int32_t parked = GetObjectWrapperPool()->GetCount();
    EXPECT_EQ(unknown->Release(), 1u);  // destroyed, never touching the freed object
    EXPECT_EQ(GetObjectWrapperPool()->GetCount(), parked);
}
