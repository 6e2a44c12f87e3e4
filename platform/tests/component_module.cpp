// A component module for the runtime's tests, built as a plug-in: two classes, each with
// its registry script, and the four standard entry points.
#include "platform/com/factory.h"
#include "platform/tests/component_module.h"

namespace {

using namespace platform::com;
using component_test::ITestThing;
using component_test::IID_ITestThing;

// Aggregatable: the interface face delegates to the controlling unknown, which is the
// outer object when there is one and the inner unknown otherwise.
class Widget final : public ITestThing {
public:
    // The outer object is kept as a bare pointer with no AddRef: it holds the inner unknown, so a
    // counted reference back would make a cycle that keeps both alive.
    Widget(ModuleState& module, IUnknown* outer) : lock_(module), controlling_(outer ? outer : &inner_) {}

    // With an outer object, asking the face for IID_IUnknown gives the outer object's identity, so
    // a client sees one object. Without one, the call lands in Inner below.
    HRESULT QueryInterface(REFIID iid, void** out) override { return controlling_->QueryInterface(iid, out); }
    ULONG AddRef() override { return controlling_->AddRef(); }
    ULONG Release() override { return controlling_->Release(); }
    const char* kind() override { return "widget"; }

    // Reaches the unknown that does not delegate. makeWidget hands this one out, because the face
    // would send the creator's first reference to the outer object.
    IUnknown* inner() { return &inner_; }

private:
    // Holds the widget's own reference count and decides its lifetime, aggregated or not.
    class Inner final : public IUnknown {
    public:
        explicit Inner(Widget& owner) : owner_(owner) {}
        HRESULT QueryInterface(REFIID iid, void** out) override {
            if (!out) return E_POINTER;
            if (iid == IID_IUnknown) {
                *out = static_cast<IUnknown*>(this);
                // Counts on this object, so the creator's reference keeps the widget itself alive.
                AddRef();
            } else if (iid == IID_ITestThing) {
                *out = static_cast<ITestThing*>(&owner_);
                // Counts through the face, and so on the controlling unknown, because the client
                // will release the pointer through the face too. Calling the plain AddRef here
                // would unbalance the two counts under aggregation.
                owner_.AddRef();
            } else {
                *out = nullptr;
                return E_NOINTERFACE;
            }
            return S_OK;
        }
        ULONG AddRef() override { return ++count_; }
        ULONG Release() override {
            // The count is copied first because deleting the owner destroys this member object and
            // count_ with it.
            ULONG count = --count_;
            if (count == 0) delete &owner_;
            return count;
        }

    private:
        Widget& owner_;
        // Starts at zero; makeWidget adds the first reference.
        ULONG count_ = 0;
    };

    // Lives as long as the widget does, so DllCanUnloadNow answers S_FALSE until the widget is
    // deleted.
    ModuleLock lock_;
    Inner inner_{*this};
    IUnknown* controlling_;
};

class Gadget final : public ITestThing {
public:
    explicit Gadget(ModuleState& module) : lock_(module) {}

    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        // Both interfaces get the same pointer, since the gadget has a single base and no separate
        // inner unknown.
        if (iid != IID_IUnknown && iid != IID_ITestThing) {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        *out = static_cast<ITestThing*>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++count_; }
    ULONG Release() override {
        ULONG count = --count_;
        if (count == 0) delete this;
        return count;
    }
    const char* kind() override { return "gadget"; }

private:
    ModuleLock lock_;
    ULONG count_ = 0;
};

// Returns with one reference on the inner unknown, which the caller must release; that release
// brings the count from 1 to 0 and deletes the widget.
HRESULT makeWidget(ModuleState& module, IUnknown* outer, IUnknown** object) {
    *object = (new Widget(module, outer))->inner();
    (*object)->AddRef();
    return S_OK;
}

// The outer object is ignored here; the class table marks the gadget as not aggregatable, and
// creation with an outer object ends in CLASS_E_NOAGGREGATION.
HRESULT makeGadget(ModuleState& module, IUnknown*, IUnknown** object) {
    *object = new Gadget(module);
    (*object)->AddRef();
    return S_OK;
}

// The widget's version-independent name has only CurVer; the gadget's has its CLSID too.
// Both classes share the module's key under HKLM.
constexpr const char* kWidgetScript = R"(
HKCR
{
    Orbel.TestWidget.1 = s 'Test Widget'
    {
        CLSID = s '{5B0E7C31-9A4D-4E2F-8C61-2D7F30A914E5}'
    }
    Orbel.TestWidget = s 'Test Widget'
    {
        CurVer = s 'Orbel.TestWidget.1'
    }
    NoRemove CLSID
    {
        ForceRemove {5B0E7C31-9A4D-4E2F-8C61-2D7F30A914E5} = s 'Test Widget'
        {
            ProgID = s 'Orbel.TestWidget.1'
            VersionIndependentProgID = s 'Orbel.TestWidget'
            Programmable
            InprocServer32 = s '%MODULE%'
            {
                val ThreadingModel = s 'Apartment'
            }
            ToolboxBitmap32 = s '%MODULE%, 209'
            MiscStatus = s '0'
            {
                '1' = s '131473'
            }
        }
    }
}
HKLM
{
    NoRemove SOFTWARE
    {
        NoRemove Orbel
        {
            NoRemove Modules
            {
                ComponentTest
                {
                    val TestWidget = s '{5B0E7C31-9A4D-4E2F-8C61-2D7F30A914E5}'
                }
            }
        }
    }
}
)";

// ComponentTest has no NoRemove, so unregistering deletes it whole, while Modules, Categories and
// Import stay. The TestGadget value under Import is still taken out, though its key is kept.
constexpr const char* kGadgetScript = R"(
HKCR
{
    Orbel.TestGadget.1 = s 'Test Gadget'
    {
        CLSID = s '{5B0E7C32-9A4D-4E2F-8C61-2D7F30A914E5}'
    }
    Orbel.TestGadget = s 'Test Gadget'
    {
        CLSID = s '{5B0E7C32-9A4D-4E2F-8C61-2D7F30A914E5}'
        CurVer = s 'Orbel.TestGadget.1'
    }
    NoRemove CLSID
    {
        ForceRemove {5B0E7C32-9A4D-4E2F-8C61-2D7F30A914E5} = s 'Test Gadget'
        {
            ProgID = s 'Orbel.TestGadget.1'
            VersionIndependentProgID = s 'Orbel.TestGadget'
            InprocServer32 = s '%MODULE%'
            {
                val ThreadingModel = s 'Apartment'
            }
        }
    }
}
HKLM
{
    NoRemove SOFTWARE
    {
        NoRemove Orbel
        {
            NoRemove Modules
            {
                ComponentTest
                {
                    val TestGadget = s '{5B0E7C32-9A4D-4E2F-8C61-2D7F30A914E5}'
                    val Flags = d 0x10
                }
            }
            NoRemove Categories
            {
                NoRemove Import
                {
                    val TestGadget = s '{5B0E7C32-9A4D-4E2F-8C61-2D7F30A914E5}'
                }
            }
        }
    }
}
)";

// The flag tells whether a class accepts an outer object: true for the widget, whose maker uses
// it, and false for the gadget.
const ModuleClass classes[] = {
    {component_test::CLSID_TestWidget, &makeWidget, true, kWidgetScript},
    {component_test::CLSID_TestGadget, &makeGadget, false, kGadgetScript},
};

}  // namespace

// Stands outside the unnamed namespace because the entry points are looked up by name in the
// loaded library.
ORB_COM_MODULE(classes)
