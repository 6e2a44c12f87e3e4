/*
 * Checks the base that automation objects stand on: the weak link from an object to its engine
 * target, the frame its members run in, lookup of an implementation by class identifier,
 * conversions of units and types, and the type library's descriptions. A small gauge linked to a
 * plain struct exercises most of this without a document, while other tests go through the undo
 * manager, a document, a drawn object's wrapper and the integer collection. The gauge is called
 * both directly and late-bound, as failures and status flags must come out alike on either path.
 * Error records and floating-point flags belong to the thread, so the order of calls within a test
 * matters.
 */
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/automation/OABASE.h"
#include "core/automation/OAEVENT.h"
#include "core/automation/OAPOINT.h"
#include "core/automation/OAWRAP.h"
#include "core/document/COREDOC.h"
#include "core/document/UNDO.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/view/COREAPP.h"
#include "platform/com/enumvariant.h"
#include "platform/com/late.h"
#include "platform/testing/testing.h"

namespace {

namespace com = platform::com;
using com::ComError;
using com::Late;
using com::Ptr;
using com::Variant;

// A small engine object that automation objects link to.
struct Meter {
    // The token that weak links watch: once it is cleared or destroyed, links to this meter answer
    // null.
    clsLiveness& GetLiveness() { return m_Liveness; }
    std::int32_t reading = 7;
    clsLiveness m_Liveness;
};

inline constexpr IID IID_IGauge{0x51D0E2A1, 0x7C44, 0x4B0A, {0x9E, 0x13, 0x2B, 0x6F, 0x80, 0x11, 0xC4, 0x01}};
inline constexpr CLSID CLSID_Gauge{0x51D0E2A2, 0x7C44, 0x4B0A, {0x9E, 0x13, 0x2B, 0x6F, 0x80, 0x11, 0xC4, 0x01}};

// Deriving from IDispatch lets the same member be called through the vtable and by name.
struct IGauge : IDispatch {
    virtual HRESULT get_Reading(std::int32_t* value) = 0;
};

// A stand-alone object over a Meter. Its member divides by zero, as engine arithmetic may.
class Gauge final : public clsLinkedObject<Gauge, IGauge, IID_IGauge, CLSID_Gauge, Meter> {
public:
    static const com::MemberTable& member_table();

    // The link is checked before the pointer, so a gauge without its meter answers invalid object
    // even to a null pointer. The value is written on success alone.
    HRESULT get_Reading(std::int32_t* value) override {
        clsMemberFrame frame;
        Meter* meter = GetTarget();
        // Besides the code, this leaves the thread an error record with the description that the
        // first test reads back.
        if (!meter) return InvalidObject();
        if (!value) return E_POINTER;
        // Volatile keeps the compiler from folding the division away; it has to run for
        // FE_DIVBYZERO to be raised.
        volatile double zero = 0.0;
        volatile double infinite = 1.0 / zero;
        (void)infinite;
        *value = meter->reading;
        return S_OK;
    }
};

constexpr com::ParamDesc kRetLong[] = {{"pVal", com::VT_I4, com::PARAM_RETVAL}};
constexpr com::Member kGaugeMembers[] = {
    {"Reading", com::DISPID_AUTO, com::INVOKE_PROPERTYGET, kRetLong,
     [](void* self, const com::Call& call) {
         // Starts at 0 because get_Reading writes nothing when it fails, yet the value is handed
         // to return_i4 either way.
         std::int32_t v = 0;
         // The cast from void* adjusts nothing, so self must be the address of the Gauge itself.
         const HRESULT hr = static_cast<Gauge*>(self)->get_Reading(&v);
         call.return_i4(v);
         return hr;
     }},
};

// The table is built on the first call and shared by all gauges, so the reference stays valid
// while the program runs.
const com::MemberTable& Gauge::member_table() {
    static const com::MemberTable table(kGaugeMembers);
    return table;
}

// Reads the count without changing it: with one reference held, AddRef makes 2 and Release returns
// 1. The caller must hold a reference, or the Release here would destroy the object.
ULONG RefsOf(IUnknown* object) {
    object->AddRef();
    return object->Release();
}

// Clears ActivateFPClear's effect on other tests.
struct FPClearSetting {
    // The initializer list runs before the body, so saved holds the old setting and not the new
    // one.
    explicit FPClearSetting(bool on) : saved(ActivateFPClear) { ActivateFPClear = on; }
    // Runs on an early exit from an ASSERT as well, so neither the setting nor a raised flag
    // reaches the next loop round or test.
    ~FPClearSetting() {
        ActivateFPClear = saved;
        std::feclearexcept(FE_ALL_EXCEPT);
    }
    bool saved;
};

}  // namespace

// ---- The weak link ----

TEST(AutomationBase, AGaugeWhoseMeterIsDestroyedAnswersInvalidObject) {
    // On the heap, so that it can be destroyed halfway while the gauge lives on.
    auto* meter = new Meter;
    IGauge* gauge = NewLinkedObject<Gauge>(meter);
    ASSERT_NE(gauge, nullptr);
    EXPECT_EQ(RefsOf(gauge), 1u) << "the caller's reference is the only one";
    std::int32_t value = 0;
    EXPECT_EQ(gauge->get_Reading(&value), S_OK);
    EXPECT_EQ(value, 7);

    delete meter;  // a client still holds the gauge
    // Back from 7 to 0, so that the check below can tell whether the failing call wrote the
    // reading again.
    value = 0;
    EXPECT_EQ(gauge->get_Reading(&value), E_INVALID_OBJECT);
    EXPECT_EQ(value, 0) << "nothing is changed";
    // Taking the record also empties the thread's slot, so the late-bound failure below has to
    // bring a record of its own.
    Ptr<IErrorInfo> info = com::take_error_info();
    ASSERT_TRUE(info);
    const com::ErrorRecord record = com::read_error_info(info.get());
    EXPECT_EQ(record.description, "Invalid object");
    EXPECT_EQ(record.guid, GUID_NULL);
    EXPECT_EQ(record.source, "") << "stand-alone classes have no program name";

    // Late-bound, the same failure reaches the caller with its description.
    Late late(Ptr<IDispatch>::retain_raw(gauge));
    try {
        // The failed HRESULT comes out as a ComError carrying the record's description, so the
        // next line is reached only if the call wrongly succeeds.
        late.get("Reading");
        ADD_FAILURE() << "no failure";
    } catch (const ComError& e) {
        EXPECT_EQ(e.hr(), E_INVALID_OBJECT);
        EXPECT_EQ(e.description(), "Invalid object");
    }
    Ptr<ISupportErrorInfo> support = Ptr<ISupportErrorInfo>::query(gauge, IID_ISupportErrorInfo);
    ASSERT_TRUE(support);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IGauge), S_OK);
    // S_FALSE is a success code, so the exact value is compared: a test for success would take it
    // for a yes.
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IDispatch), S_FALSE);
    // Drops the reference from NewLinkedObject; late holds its own until the end of the test.
    gauge->Release();

    // Made over nothing it fails the same way from the start.
    IGauge* none = NewLinkedObject<Gauge>(nullptr);
    EXPECT_EQ(none->get_Reading(&value), E_INVALID_OBJECT);
    none->Release();
}

TEST(AutomationBase, WeakLinksShareOneStateThatOutlivesTheToken) {
    // Declared outside the block so that they outlive the meter they point to.
    clsWeakLink<Meter> early, copy, moved;
    {
        Meter meter;
        early.Reset(&meter);
        copy = early;
        clsWeakLink<Meter> source(&meter);
        moved = std::move(source);
        // Reading the moved-from link is deliberate: a move must leave the source empty, not
        // pointing at the meter.
        EXPECT_EQ(source.Get(), nullptr);
        EXPECT_EQ(early.Get(), &meter);
        EXPECT_EQ(copy.Get(), &meter);
        EXPECT_EQ(moved.Get(), &meter);

        // A copy of an engine object is another object: links to the original stay with it.
        Meter twin(meter);
        clsWeakLink<Meter> toTwin(&twin);
        // Clearing the twin's token must not touch the original's, which shows that copying a
        // Meter does not share the token.
        twin.GetLiveness().Clear();
        EXPECT_EQ(toTwin.Get(), nullptr);
        EXPECT_EQ(early.Get(), &meter);

        // Cleared early in a destructor: links made afterwards are dead from the start.
        meter.GetLiveness().Clear();
        clsWeakLink<Meter> late(&meter);
        EXPECT_EQ(late.Get(), nullptr);
    }
    EXPECT_EQ(early.Get(), nullptr);
    EXPECT_EQ(copy.Get(), nullptr);
    EXPECT_FALSE(moved);
    // Reset without a target leaves an empty link, which answers null like a dead one.
    early.Reset();
    EXPECT_EQ(early.Get(), nullptr);
}

TEST(AutomationBase, AnUndoManagerKeptPastItsManagerAnswersInvalidObject) {
    auto manager = std::make_unique<clsUndoManager>();
    // Opens a transaction, so the first query has to turn the VARIANT_FALSE below into
    // VARIANT_TRUE.
    manager->Begin(10001);
    IUndoManager* undo = NewUndoManager(manager.get(), nullptr);
    VARIANT_BOOL open = VARIANT_FALSE;
    EXPECT_EQ(undo->get_TransactionIsOpen(&open), S_OK);
    EXPECT_EQ(open, VARIANT_TRUE);
    manager.reset();  // the host kept the object after its event
    EXPECT_EQ(undo->get_TransactionIsOpen(&open), E_INVALID_OBJECT);
    EXPECT_EQ(undo->Undo(), E_INVALID_OBJECT);
    undo->Release();
}

TEST(AutomationBase, ADocumentClearsItsLinksAsItIsDestroyed) {
    ASSERT_NE(GetCoreApp(), nullptr);
    auto* doc = new clsCoreDoc;
    clsWeakLink<clsCoreDoc> link(doc);
    EXPECT_EQ(link.Get(), doc);
    delete doc;
    EXPECT_EQ(link.Get(), nullptr);
}

// ---- The member frame ----

TEST(AutomationBase, ActivateFPClearDecidesWhetherMembersClearTheStatus) {
    Meter meter;
    IGauge* gauge = NewLinkedObject<Gauge>(&meter);
    Late late(Ptr<IDispatch>::retain_raw(gauge));
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on ? "ActivateFPClear 1" : "ActivateFPClear 0");
        FPClearSetting setting(on);
        std::feclearexcept(FE_ALL_EXCEPT);
        std::feraiseexcept(FE_INEXACT);  // the caller's own flag
        std::int32_t value = 0;
        EXPECT_EQ(gauge->get_Reading(&value), S_OK);
        // With the setting on, even the flag raised before the call is gone; with it off, both
        // that flag and the member's own remain.
        EXPECT_EQ(std::fetestexcept(FE_INEXACT) != 0, !on);
        EXPECT_EQ(std::fetestexcept(FE_DIVBYZERO) != 0, !on) << "the member's own division";
        // Without this, the direct call's flag would still be set when the setting is off, and the
        // late-bound check would pass on its own.
        std::feclearexcept(FE_ALL_EXCEPT);
        EXPECT_EQ(late.get("Reading").lVal, 7);
        EXPECT_EQ(std::fetestexcept(FE_DIVBYZERO) != 0, !on) << "late-bound alike";
    }
    gauge->Release();
}

// Destruction runs in the frame too: the last Release clears what was raised before it.
TEST(AutomationBase, TheLastReleaseRunsInTheFrame) {
    Meter meter;
    FPClearSetting setting(true);
    IGauge* gauge = NewLinkedObject<Gauge>(&meter);
    std::feraiseexcept(FE_DIVBYZERO);
    gauge->AddRef();
    // The count goes from 2 to 1, so nothing is destroyed and no frame clears the flag; the next
    // Release takes it to 0.
    EXPECT_EQ(gauge->Release(), 1u);
    EXPECT_NE(std::fetestexcept(FE_DIVBYZERO), 0) << "a Release that destroys nothing leaves it";
    gauge->Release();
    EXPECT_EQ(std::fetestexcept(FE_DIVBYZERO), 0);
}

// ---- Identity by class identifier ----

TEST(AutomationBase, TheClassIdentifierAnswersTheImplementationUncounted) {
    Meter meter;
    IGauge* gauge = NewLinkedObject<Gauge>(&meter);
    void* raw = nullptr;
    // Unlike an ordinary QueryInterface this adds no reference, so the result must not be released
    // and is good only while the caller holds the object.
    EXPECT_EQ(gauge->QueryInterface(CLSID_Gauge, &raw), S_OK);
    EXPECT_EQ(RefsOf(gauge), 1u);
    Gauge* implementation = ObjectOfClass<Gauge>(gauge);
    EXPECT_EQ(implementation, raw);
    EXPECT_EQ(implementation->GetTarget(), &meter);
    EXPECT_EQ(RefsOf(gauge), 1u);

    // Null, foreign objects and other classes give nothing.
    EXPECT_EQ(ObjectOfClass<Gauge>(nullptr), nullptr);
    IIntegers* ints = NewIntegers(nullptr);
    EXPECT_EQ(ObjectOfClass<Gauge>(ints), nullptr);
    Ptr<IEnumVARIANT> foreign = com::make_list_enum(std::vector<int>{}, nullptr);
    // Any non-null value will do: the null found afterwards then proves that the refused query
    // cleared the pointer.
    raw = &raw;
    EXPECT_EQ(SafeQueryInterface(foreign.get(), CLSID_Gauge, &raw), E_NOINTERFACE);
    EXPECT_EQ(raw, nullptr);
    // The engine's collections answer their own class the same way.
    EXPECT_EQ(ints->QueryInterface(CLSID_Integers, &raw), S_OK);
    EXPECT_NE(raw, nullptr);
    EXPECT_EQ(RefsOf(ints), 1u);
    ints->Release();
    gauge->Release();
}

TEST(AutomationBase, AWrapperOfAMovedObjectFailsWithoutErrorInformation) {
    clsDrawnObject object, replacement;
    void* out = nullptr;
    ASSERT_EQ(object.GetInterface(IID_IUnknown, &out), S_OK);
    auto* unknown = static_cast<IUnknown*>(out);
    // Valid because the interface a drawn object hands out is its clsObjectWrapper; the reference
    // from GetInterface is released at the end.
    auto* wrapper = static_cast<clsObjectWrapper*>(unknown);
    EXPECT_EQ(Ptr<ISupportErrorInfo>::query(unknown, IID_ISupportErrorInfo), nullptr) << "wrappers offer none";

    // 0x6000E moves the wrapper to the replacement; its members go on working there.
    clsObjectReplacement replaced{&object, &replacement};
    object.Notify(NOTIFY_WRAPPER_REATTACH, &replaced);
    clsDrawnObject* attached = nullptr;
    EXPECT_EQ(wrapper->ObjectOrFail(&attached), S_OK);
    EXPECT_EQ(attached, &replacement);

    // 0x6000F detaches it: E_FAIL, and a stale record of another object's failure is not
    // left to decorate it.
    RaiseInvalidObject(CLSID_Gauge);
    com::take_error_info();
    replacement.NotifyRemoved();
    EXPECT_EQ(wrapper->ObjectOrFail(&attached), E_FAIL);
    // It still pointed at the replacement from the call before, so null shows that the failing
    // call cleared it.
    EXPECT_EQ(attached, nullptr);
    IErrorInfo* info = nullptr;
    EXPECT_EQ(GetErrorInfo(0, &info), S_FALSE);
    EXPECT_EQ(info, nullptr);
    unknown->Release();
}

// ---- Conversions ----

TEST(AutomationBase, ValuesCrossTheInterfaceInItsUnits) {
    // The figures below hold for a factor of 1000 only, so any other factor ends the test here.
    ASSERT_EQ(GetUnitFactor(), 1000.0);
    struct Case {
        const char* what;
        double got, want;
    };
    // Lengths scale by the factor and areas by its square: 2.5e6 / (1000 * 1000) = 2.5. The
    // unassigned value must pass through unscaled, or it would no longer be recognised.
    const Case cases[] = {
        {"5.0 in", ToCoreUnits(5.0), 5000.0},
        {"5000 out", ToInterfaceUnits(5000.0), 5.0},
        {"round trip", ToInterfaceUnits(ToCoreUnits(5.0)), 5.0},
        {"no value in", ToCoreUnits(UNASSIGNED_DOUBLE), UNASSIGNED_DOUBLE},
        {"no value out", ToInterfaceUnits(UNASSIGNED_DOUBLE), UNASSIGNED_DOUBLE},
        {"area out", ToInterfaceArea(2.5e6), 2.5},
        {"negative", ToCoreUnits(-0.25), -250.0},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(c.got, c.want) << c.what;

    const clsDPoint point = CorePointFromXY(5.0, -2.0);
    EXPECT_EQ(point.x, 5000.0);
    EXPECT_EQ(point.y, -2000.0);
    EXPECT_EQ(point.z, UNASSIGNED_DOUBLE);
    EXPECT_EQ(point.precision, 3);

    // VARIANT_TRUE is -1, all bits set, while any non-zero value is read back as true.
    EXPECT_EQ(ToVariantBool(true), -1);
    EXPECT_EQ(ToVariantBool(false), 0);
    EXPECT_TRUE(FromVariantBool(1));
    EXPECT_TRUE(FromVariantBool(-1));
    EXPECT_FALSE(FromVariantBool(0));

    BSTR text = AnsiToBSTR("Höhe");
    EXPECT_EQ(com::bstr_to_utf8(text), "Höhe");
    com::SysFreeString(text);
}

// ---- The OrbelCore type library ----

TEST(AutomationBase, EveryRegisteredFaceAgreesWithItsMemberTable) {
    const com::TypeLibDesc& lib = OrbelCoreTypeLib();
    EXPECT_EQ(lib.libid, LIBID_OrbelCore);
    EXPECT_STREQ(lib.name, "OrbelCore");
    EXPECT_EQ(&lib, &GetCoreTypeLibrary()) << "one library, the control's faces in it";

    std::vector<std::string> names;
    for (const clsOrbelCoreInterface& entry : OrbelCoreInterfaces()) {
        names.push_back(entry.itf->name);
        EXPECT_EQ(FindOrbelCoreInterface(entry.itf->iid), entry.itf);
        // An entry without a member table has nothing to compare, but it was still looked up and
        // its name still counts in the order check.
        if (!entry.members) continue;
        EXPECT_EQ(entry.members().interface_desc(), entry.itf) << entry.itf->name;
        for (const std::string& difference : com::member_table_differences(entry.members(), *entry.itf))
            ADD_FAILURE() << entry.itf->name << ": " << difference;
    }
    for (const char* name :
         {"IIntegers", "IMapFeatures", "IMapPoints", "IOrbelView", "IStrings", "IUndoManager", "_OrbelViewEvents"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    EXPECT_EQ(FindOrbelCoreInterface(IID_IGauge), nullptr);

    // MapConstants as published.
    const com::EnumDesc* constants = nullptr;
    for (const com::EnumDesc& e : lib.enums)
        if (std::strcmp(e.name, "MapConstants") == 0) constants = &e;
    ASSERT_NE(constants, nullptr);
    std::vector<std::pair<std::string, std::int32_t>> values;
    for (const com::EnumValue& v : constants->values) values.emplace_back(v.name, v.value);
    // Comparing whole vectors checks the order and number of the constants as well as their names
    // and values.
    EXPECT_EQ(values, (std::vector<std::pair<std::string, std::int32_t>>{{"mapUnassignedLong", 0x7FFFFFFF},
                                                                         {"mapUnassignedID", 0x7FFFFFFF},
                                                                         {"mapUnassignedDouble", 776},
                                                                         {"mapUnassignedZ", 776}}));

    // An object of a described face hands out that description as its type information.
    IIntegers* ints = NewIntegers(nullptr);
    Ptr<ITypeInfo> type;
    ASSERT_EQ(ints->GetTypeInfo(0, 0, type.put()), S_OK);
    // Compares addresses: the type information refers to the registered description itself and not
    // to an equal copy.
    EXPECT_EQ(type->interface_desc(), FindOrbelCoreInterface(IID_IIntegers));
    ints->Release();
}
