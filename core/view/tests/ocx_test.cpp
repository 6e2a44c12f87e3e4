// The map control's shell and events: its identity and type library, registration,
// properties and persistence, the view it shows, its window, and the notifications that
// reach a late-bound host as events.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>

#include <QImage>

#include "core/automation/OAEVENT.h"
#include "core/automation/OAPOINT.h"
#include "core/automation/OARENDER.h"
#include "core/automation/OAWRAP.h"
#include "core/document/COREDOC.h"
#include "core/document/UNDO.h"
#include "core/exchange/NOTICES.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/FEATURE.h"
#include "core/objects/tests/objects_testing.h"
#include "core/view/COREVIEW.h"
#include "core/view/CORESTR.h"
#include "core/view/tests/ocx_testing.h"
#include "orbel/BASEKITS_LIST.h"
#include "platform/com/automation.h"
#include "platform/com/bstr.h"
#include "platform/dao/dao.h"
#include "platform/dao/faces.h"
#include "core/storage/RECORDSET.h"
#include "platform/com/late.h"
#include "platform/com/persist.h"
#include "platform/com/runtime.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/dib.h"
#include "platform/gdi/objects.h"
#include "platform/ole/picture.h"
#include "platform/win/display.h"
#include "platform/testing/golden.h"
#include "platform/testing/testing.h"
#include "platform/win/resources.h"
#include "platform/window/widget.h"

// Both exports are called directly by the registration test, with C linkage so that the plain
// names resolve. They write to and clear the same registry that RegistryLines reads back.
extern "C" platform::com::HRESULT DllRegisterServer();
extern "C" platform::com::HRESULT DllUnregisterServer();

namespace {

using namespace ocxtest;
using com::HRESULT;
using com::Ptr;
using com::Variant;
using com::VARIANT_BOOL;

// ---- identity, type library, interfaces ----

TEST(ViewControlIdentity, EventInterfaceHas43EventsByReferenceButOperationType) {
    // The walk is by position: a member's identifier must be its index plus one, so ToleranceCheck
    // at index 22 is event 23 and PolygonBooleanOperation at index 42 is event 43. The event tests
    // further down compare with these bare numbers, so a member inserted or moved shifts the
    // identifier of those after it and breaks hosts bound to them.
    const com::InterfaceDesc& events = OrbelViewEventsInterface();
    EXPECT_EQ(events.kind, com::InterfaceKind::DispatchOnly);
    EXPECT_EQ(events.iid, DIID__OrbelViewEvents);
    ASSERT_EQ(events.members.size(), 43u);
    for (std::size_t i = 0; i < events.members.size(); ++i) {
        const com::FuncDesc& f = events.members[i];
        SCOPED_TRACE(f.name);
        EXPECT_EQ(f.id, static_cast<com::DISPID>(i + 1));
        for (const com::ParamDesc& p : f.params) {
            // Both names have to match, so the other parameters of PolygonBooleanOperation still
            // have to be by reference. Leaving the flag off anywhere else would stop a host from
            // writing an answer back through that argument.
            const bool byValue =
                std::string(f.name) == "PolygonBooleanOperation" && std::string(p.name) == "OperationType";
            EXPECT_EQ((p.flags & com::PARAM_BYREF) != 0, !byValue) << p.name;
        }
    }
    EXPECT_STREQ(events.members[22].name, "ToleranceCheck");
    EXPECT_STREQ(events.members[42].name, "PolygonBooleanOperation");
    // The dispatch table and the type library's interface list the same members.
    EXPECT_TRUE(com::member_table_differences(clsViewControl::member_table(), OrbelViewInterface()).empty());
    const com::TypeLibDesc& lib = GetCoreTypeLibrary();
    EXPECT_EQ(lib.libid, LIBID_OrbelView);
    // The library also holds the automation classes; the control is the one with events.
    const com::CoClassDesc* control = com::find_coclass(lib, CLSID_OrbelView);
    ASSERT_NE(control, nullptr);
    // The flag picks the outgoing interface (true) or the incoming one (false). Addresses are
    // compared, not contents, so the library has to point at the very descriptors the two
    // functions return; an equal copy would fail.
    EXPECT_EQ(com::default_interface(*control, true), &OrbelViewEventsInterface());
    EXPECT_EQ(com::default_interface(*control, false), &OrbelViewInterface());
}

// Adds nothing to ControlTest; the separate name only groups the tests of the shell, properties,
// persistence and window apart from those of ViewControlEvents.
class ViewControl : public ControlTest {};

TEST_F(ViewControl, AnswersItsInterfacesAndOneConnectionPoint) {
    auto control = NewControl();
    const com::IID faces[] = {IID_IOrbelView,
                              com::IID_IDispatch,
                              com::IID_IViewObjectEx,
                              com::IID_IViewObject2,
                              com::IID_IViewObject,
                              com::IID_IOleInPlaceObjectWindowless,
                              com::IID_IOleInPlaceObject,
                              com::IID_IOleWindow,
                              com::IID_IOleInPlaceActiveObject,
                              com::IID_IOleControl,
                              IID_IOleObject,
                              com::IID_IPersistPropertyBag,
                              com::IID_IPersistStreamInit,
                              com::IID_IPersistStorage,
                              com::IID_IDataObject,
                              com::IID_IProvideClassInfo,
                              com::IID_IProvideClassInfo2,
                              com::IID_IConnectionPointContainer};
    // Each face is asked of the identity object, as a container does, and the Ptr gives its
    // reference back at the end of the round. EXPECT keeps the loop going, so one run names each
    // interface that is missing.
    for (const com::IID& iid : faces) {
        Ptr<com::IUnknown> face = Ptr<com::IUnknown>::query(control->identity(), iid);
        EXPECT_TRUE(face) << iid.to_string();
    }
    // A late-bound host learns which interface to sink from the class information and then asks
    // for the connection point of that identifier. The two answers therefore have to agree: the
    // identifier returned here is the one FindConnectionPoint accepts below.
    auto info = Ptr<com::IProvideClassInfo2>::query(control->identity(), com::IID_IProvideClassInfo2);
    com::GUID source{};
    EXPECT_EQ(info->GetGUID(com::GUIDKIND_DEFAULT_SOURCE_DISP_IID, &source), com::S_OK);
    EXPECT_EQ(source, DIID__OrbelViewEvents);
    Ptr<com::ITypeInfo> type;
    EXPECT_EQ(info->GetClassInfo(type.put()), com::S_OK);
    Ptr<com::IConnectionPoint> point, none;
    EXPECT_EQ(control->FindConnectionPoint(DIID__OrbelViewEvents, point.put()), com::S_OK);
    // The incoming interface is no event source, so the lookup has to fail, and it has to leave
    // the out pointer empty as well: a caller that only tests the pointer must not find something
    // to release.
    EXPECT_NE(control->FindConnectionPoint(IID_IOrbelView, none.put()), com::S_OK);
    EXPECT_FALSE(none);
    Ptr<com::IEnumConnectionPoints> all;
    ASSERT_EQ(control->EnumConnectionPoints(all.put()), com::S_OK);
    // Room for two although one is expected, so a second connection point would show as a count of
    // 2 instead of going unseen. Next hands out raw pointers that each carry a reference, which
    // the loop below gives back.
    com::IConnectionPoint* got[2] = {};
    com::ULONG fetched = 0;
    all->Next(2, got, &fetched);
    EXPECT_EQ(fetched, 1u);
    for (com::ULONG i = 0; i < fetched; ++i) got[i]->Release();
}

// ---- registration ----

bool HasLine(const std::set<std::string>& lines, const std::string& part) {
    // A part matches anywhere in a line, so a caller may give only the tail of a value, as with
    // the one ending in 106. It does not tie a value to the key it stands under; where that
    // matters the caller puts the class identifier in front of the key, as the loop over the key
    // names does.
    for (const std::string& l : lines)
        if (l.find(part) != std::string::npos) return true;
    return false;
}

// The order is part of the test: register, read the lines, create the object by its programmatic
// identifier, then unregister and read again. Creating needs the registered keys, so it cannot
// move below DllUnregisterServer.
TEST_F(ViewControl, RegistrationWritesTheClassKeysAndUnregistrationTakesThemAway) {
    ASSERT_EQ(DllRegisterServer(), com::S_OK);
    const std::set<std::string> lines = RegistryLines();
    const std::string clsid = "CLSID\\" + CLSID_OrbelView.to_string();
    const char* const expected[] = {
        "[SOFTWARE\\Classes\\OrbelView.OrbelView.1]",
        "[SOFTWARE\\Classes\\OrbelView.OrbelView\\CurVer]",
        "[SOFTWARE\\Classes\\OrbelView.TrevastView.1]",
        "@=sz:\"OrbelView Class\"",
        "@=sz:\"OrbelView.OrbelView.1\"",
        "\"ThreadingModel\"=sz:\"Apartment\"",
        "@=sz:\"131473\"",
        ", 106\"",
    };
    for (const char* part : expected) EXPECT_TRUE(HasLine(lines, part)) << part;
    // The closing bracket belongs to each part, so a match needs a key whose path ends there and
    // not merely one that passes through it. With the class identifier in front, the key is also
    // known to be this control's own.
    for (const char* key : {"\\Control]", "\\Insertable]", "\\Programmable]", "\\InprocServer32]", "\\MiscStatus\\1]",
                            "\\TypeLib]", "\\ToolboxBitmap32]"})
        EXPECT_TRUE(HasLine(lines, clsid + key)) << key;
    EXPECT_TRUE(HasLine(lines, LIBID_OrbelView.to_string()));
    // The toolbox picture the registration names is one of the module's bitmaps.
    const auto toolbox = platform::win::findBitmapResource(GetCoreResources(), 106);
    // Stops the test here because the next step dereferences the result.
    ASSERT_TRUE(toolbox);
    platform::gdi::Dib dib;
    EXPECT_TRUE(platform::gdi::readPackedDib(*toolbox, dib));
    EXPECT_EQ(dib.width(), 16);
    EXPECT_EQ(dib.height(), 15);
    // A host makes the control by its programmatic identifier.
    ASSERT_TRUE(SUCCEEDED(com::CoInitialize(nullptr)));  // S_FALSE when the thread already is
    com::CLSID found{};
    ASSERT_EQ(com::CLSIDFromProgID(u"OrbelView.OrbelView.1", &found), com::S_OK);
    EXPECT_EQ(found, CLSID_OrbelView);
    // A second programmatic identifier leads to the same class. The result overwrites the first
    // one, so the object made below comes from this lookup.
    EXPECT_EQ(com::CLSIDFromProgID(u"OrbelView.TrevastView.1", &found), com::S_OK);
    EXPECT_EQ(found, CLSID_OrbelView);
    com::IUnknown* made = nullptr;
    ASSERT_EQ(com::CoCreateInstance(found, nullptr, com::CLSCTX_INPROC_SERVER, IID_IOrbelView,
                                    reinterpret_cast<void**>(&made)),
              com::S_OK);
    ASSERT_TRUE(made);
    made->Release();
    // Balances the CoInitialize above, which needs its counterpart also when it answered S_FALSE.
    // The object made in between has been released by now, since no interface may be used after
    // its apartment is gone.
    com::CoUninitialize();
    ASSERT_EQ(DllUnregisterServer(), com::S_OK);
    const std::set<std::string> after = RegistryLines();
    // The bare class identifier is searched for, without a key name, so one leftover line anywhere
    // under the class would fail this. The type library's lines carry the library's own identifier
    // and so do not disturb the check.
    EXPECT_FALSE(HasLine(after, clsid));
    EXPECT_FALSE(HasLine(after, "OrbelView.OrbelView"));
    EXPECT_TRUE(HasLine(after, "TypeLib\\" + LIBID_OrbelView.to_string()));  // the library stays
}

// ---- properties ----

HRESULT Invoke(clsViewControl& c, const char16_t* name, com::WORD flags, std::vector<Variant> args, Variant* out) {
    // The identifier comes from the control's own dispatch table, so a property renamed or dropped
    // there fails at this point with DISPID_UNKNOWN and not as an obscure error of the call.
    const com::DISPID id = clsViewControl::member_table().id_of(name);
    EXPECT_NE(id, com::DISPID_UNKNOWN);
    // IDispatch expects the arguments last to first, hence the reverse iterators. The elements are
    // plain VARIANT copies; the vector args still owns strings and references, and being a
    // parameter it lives until the call has returned.
    std::vector<com::VARIANT> reversed(args.rbegin(), args.rend());
    // A property put has to name its value argument DISPID_PROPERTYPUT, so a put passes one named
    // argument and a get passes none. The variable must stay alive for the call because the
    // parameters hold its address.
    com::DISPID named = com::DISPID_PROPERTYPUT;
    const bool put = flags & com::DISPATCH_PROPERTYPUT;
    com::DISPPARAMS params{reversed.data(), put ? &named : nullptr, static_cast<com::UINT>(reversed.size()),
                           put ? 1u : 0u};
    // No exception information or argument index is asked for, so a failure shows only in the
    // returned code.
    return c.Invoke(id, com::IID_NULL, 0, flags, &params, out, nullptr, nullptr);
}

TEST_F(ViewControl, StartsAtItsInitialValuesAndPutsMarkItChanged) {
    auto control = NewControl();
    // Each variable starts at something other than the first value expected in it (0 before
    // VARIANT_TRUE, -1 before 1, 0 before -1), so a getter that returns without writing is caught
    // at its first read.
    VARIANT_BOOL b = 0;
    std::int32_t v = -1;
    std::int16_t g = 0;
    control->get_Enabled(&b);
    EXPECT_EQ(b, com::VARIANT_TRUE);
    control->get_ScrollBars(&b);
    EXPECT_EQ(b, com::VARIANT_TRUE);
    control->get_TapEventOff(&b);
    EXPECT_EQ(b, com::VARIANT_FALSE);
    control->get_BorderStyle(&v);
    EXPECT_EQ(v, 1);
    control->get_Appearance(&v);
    EXPECT_EQ(v, 1);
    control->get_GestureX(&g);
    EXPECT_EQ(g, -1);
    control->get_GestureY(&g);
    EXPECT_EQ(g, -1);
    EXPECT_FALSE(control->dirty());

    struct Case {
        const char16_t* name;
        Variant value;
        bool marks;  // a put that marks the control changed
    };
    // The rows run in order on one control and build on each other. BorderStyle 1 repeats the
    // starting value and leaves the control unmarked; the later 0 is a real change and marks it.
    // TapEventOff changes from false to true and still does not mark, while Enabled marks although
    // it was true already.
    const Case cases[] = {
        {u"TapEventOff", Variant(true), false},
        {u"ScrollBars", Variant(true), false},  // unchanged
        {u"BorderStyle", Variant(std::int32_t{1}), false},
        {u"Appearance", Variant(std::int32_t{1}), false},
        {u"ScrollBars", Variant(false), true},
        {u"BorderStyle", Variant(std::int32_t{0}), true},
        {u"Appearance", Variant(std::int32_t{0}), true},
        {u"Enabled", Variant(true), true},  // always
    };
    for (const Case& c : cases) {
        // Cleared before each put, so a mark left by the row before cannot pass for this row's.
        control->set_dirty(false);
        EXPECT_EQ(Invoke(*control, c.name, com::DISPATCH_PROPERTYPUT, {c.value}, nullptr), com::S_OK);
        EXPECT_EQ(control->dirty(), c.marks) << com::utf8_from_utf16(c.name);
        Variant back;
        EXPECT_EQ(Invoke(*control, c.name, com::DISPATCH_PROPERTYGET, {}, &back), com::S_OK);
        EXPECT_EQ(back.vt, c.value.vt);
        // A VT_BOOL fills only the low 16 bits of the union, so the comparison masks off the rest,
        // which may hold anything: VARIANT_TRUE, which is -1, compares as 0xFFFF on both sides.
        // The 32-bit values use the mask -1, which keeps all their bits.
        EXPECT_EQ(back.lVal & (c.value.vt == com::VT_BOOL ? 0xFFFF : -1),
                  c.value.lVal & (c.value.vt == com::VT_BOOL ? 0xFFFF : -1));
    }
}

TEST_F(ViewControl, FileNameAndViewRequests) {
    auto control = NewControl();
    com::BSTR name = nullptr;
    // The getter succeeds without a view and the string it gives belongs to the caller, who frees
    // it. SysFreeString takes null too, so the test need not know whether an empty name comes as
    // null or as an empty string.
    EXPECT_EQ(control->get_FileName(&name), com::S_OK);  // never viewed: empty
    EXPECT_TRUE(com::bstr_view(name).empty());
    com::SysFreeString(name);
    EXPECT_EQ(control->put_FileName(nullptr), com::S_OK);  // nothing to release
    EXPECT_EQ(control->put_FileName(nullptr), com::S_OK);

    IMapView* first = nullptr;
    IMapView* second = nullptr;
    ASSERT_EQ(control->get_View(&first), com::S_OK);
    ASSERT_EQ(control->get_View(&second), com::S_OK);
    // Each request gives a new wrapper, yet both lead to the one view the control holds. The first
    // request makes that view and, with it, the application's document; the second finds it there.
    EXPECT_NE(first, second);
    ASSERT_TRUE(control->GetCoreView());
    EXPECT_EQ(MapViewTarget(first), control->GetCoreView());
    EXPECT_EQ(MapViewTarget(second), control->GetCoreView());
    clsCoreDoc* doc = GetCoreApp()->GetDoc();
    ASSERT_TRUE(doc);
    EXPECT_EQ(control->GetCoreView()->GetDocument(), doc);
    EXPECT_TRUE(control->GetCoreView()->IsPrimaryView());

    com::BSTR other = com::bstr_from_utf8("x.tvx");
    // A refused name must change nothing: the view is still there on the line after. Null and an
    // empty string are both taken as empty, and either one makes the control let its view go.
    EXPECT_EQ(control->put_FileName(other), com::E_FAIL);  // only an empty name is taken
    com::SysFreeString(other);
    EXPECT_TRUE(control->GetCoreView());
    com::BSTR empty = com::bstr_from_utf8("");
    EXPECT_EQ(control->put_FileName(empty), com::S_OK);
    com::SysFreeString(empty);
    EXPECT_FALSE(control->GetCoreView());
    EXPECT_EQ(control->put_FileName(nullptr), com::S_OK);  // the second time: no view to release
    // The wrappers are released only here, after the view behind them has gone, so they have to
    // outlive it: a host may hold on to a view object for as long as it likes.
    first->Release();
    second->Release();

    // A later request starts a new view on a new document.
    IMapView* again = nullptr;
    ASSERT_EQ(control->get_View(&again), com::S_OK);
    EXPECT_TRUE(control->GetCoreView());
    again->Release();
}

TEST_F(ViewControl, PicturesFailWithoutTheirViewAndForOtherTypes) {
    auto control = NewControl();
    com::IDispatch* picture = nullptr;
    // Both getters are tried before any view exists. After get_View the type 2 is tried again, so
    // that second failure can only come from the type and not from the absent view. The out
    // pointer starts null and has to be null after all three.
    EXPECT_EQ(control->get_ShapePicture(&picture), com::E_FAIL);
    EXPECT_EQ(control->get_Picture(Variant(std::int16_t{0}), &picture), com::E_FAIL);
    IMapView* view = nullptr;
    control->get_View(&view);
    EXPECT_EQ(control->get_Picture(Variant(std::int16_t{2}), &picture), com::E_FAIL);
    EXPECT_FALSE(picture);
    view->Release();
}

// The pictures own what the view made: a bitmap of the picture size, a metafile, and the
// shape picture of the outer size.
TEST_F(ViewControl, PicturesWrapTheViewsBitmapMetafileAndShapePicture) {
    auto control = NewControl();
    IMapView* view = nullptr;
    ASSERT_EQ(control->get_View(&view), com::S_OK);
    clsCoreView* core = control->GetCoreView();
    ASSERT_TRUE(core);
    // The bounds and the picture have the same 3 to 2 proportions. The second number given for the
    // shape picture, 12, is the outer width that the last row of the table expects, not the 10
    // before it.
    core->SetPictureBounds(Rectangle(0, 0, 30000, 20000));
    core->SetPictureSize(30, 20);
    core->SetShapePictureInfo(10, 12, 1, 0xFFFFFF, "none", 1);
    com::VARIANT omitted;  // as the dispatch hands an optional argument not given
    com::VariantInit(&omitted);
    omitted.vt = com::VT_ERROR;
    omitted.scode = com::DISP_E_PARAMNOTFOUND;
    // An empty type sends the row through get_ShapePicture, and a width of -1 skips the width
    // check, as for the metafile. The omitted argument has to behave like type 0: a bitmap 30
    // pixels wide.
    struct Case {
        const char* name;
        std::optional<com::VARIANT> type;  // none: the shape picture
        com::SHORT kind;
        int width;
    } cases[] = {{"type 0", Variant(std::int16_t{0}), com::PICTYPE_BITMAP, 30},
                 {"type 1", Variant(std::int32_t{1}), com::PICTYPE_ENHMETAFILE, -1},
                 {"type omitted", omitted, com::PICTYPE_BITMAP, 30},
                 {"shape picture", std::nullopt, com::PICTYPE_BITMAP, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        com::IDispatch* picture = nullptr;
        // Checked with ASSERT because the interface query below goes through the pointer.
        ASSERT_EQ(c.type ? control->get_Picture(*c.type, &picture) : control->get_ShapePicture(&picture), com::S_OK);
        ASSERT_TRUE(picture);
        com::IPicture* face = nullptr;
        ASSERT_EQ(picture->QueryInterface(com::IID_IPicture, reinterpret_cast<void**>(&face)), com::S_OK);
        com::SHORT kind = 0;
        face->get_Type(&kind);
        EXPECT_EQ(kind, c.kind);
        if (c.width > 0) {
            com::OLE_XSIZE_HIMETRIC width = 0;
            face->get_Width(&width);
            // IPicture gives its width in hundredths of a millimetre, 2540 to the inch, so the
            // expected value depends on the display: 30 pixels at 96 dots per inch are about 794.
            // Taking the resolution from the display profile keeps the check right at other
            // settings.
            EXPECT_EQ(width, com::himetric_from_pixels(c.width, platform::win::displayProfile().dpiX));
        }
        face->Release();
        picture->Release();
    }
    view->Release();
}

TEST_F(ViewControl, HostsReachTheDocumentLateBoundThroughTheView) {
    auto control = NewControl();
    com::IDispatch* face = nullptr;
    ASSERT_EQ(control->QueryInterface(com::IID_IDispatch, reinterpret_cast<void**>(&face)), com::S_OK);
    // QueryInterface already added the reference, so adopt takes it over without adding another,
    // and the Late object gives it back. Wrapping it in a way that adds a reference would leave
    // the control alive after the test.
    const com::Late host(Ptr<com::IDispatch>::adopt(face));
    const com::Late view(host.get("View"));
    ASSERT_TRUE(view);
    const com::Late document(view.get("Document"));
    ASSERT_TRUE(document);
    // The tap made through names has to show in two places: in a document object fetched afresh
    // from the view, and in the application's own document. So the late-bound object stands for
    // the live document and not for a copy.
    EXPECT_EQ(document.call("TapAt", {Variant(1.0), Variant(2.0), Variant(0.0)}).lVal, 0);
    EXPECT_EQ(com::Late(view.get("Document")).get("TapCount").lVal, 1);
    EXPECT_EQ(GetCoreApp()->GetDoc()->TapCount(), 1);

    // The control lets its view and document go; what the host kept answers as detached.
    com::BSTR empty = com::bstr_from_utf8("");
    EXPECT_EQ(control->put_FileName(empty), com::S_OK);
    com::SysFreeString(empty);
    ASSERT_FALSE(control->GetCoreView());
    // The host's objects stay valid COM objects after the view is dropped; a call on them raises
    // an error and does not reach freed memory.
    EXPECT_THROW(view.get("Document"), com::ComError);
    // Written out as try and catch because the text of the error matters here, which EXPECT_THROW
    // does not look at. ADD_FAILURE covers the case that nothing is thrown.
    try {
        document.get("TapCount");
        ADD_FAILURE() << "no error";
    } catch (const com::ComError& e) {
        EXPECT_EQ(e.description(), "Invalid object");
    }
}

// ---- persistence ----

TEST_F(ViewControl, FivePropertiesTravelByNameThroughBagAndStream) {
    auto source = NewControl();
    // Each of the five properties is moved away from its starting value, so a property that is not
    // saved or not loaded keeps its default in the new control and is caught by the check.
    source->put_ScrollBars(com::VARIANT_FALSE);
    source->put_TapEventOff(com::VARIANT_TRUE);
    source->put_Enabled(com::VARIANT_FALSE);
    source->put_BorderStyle(0);
    source->put_Appearance(0);

    auto bag = com::make_object<com::PropertyBag>();
    auto saver = Ptr<com::IPersistPropertyBag>::query(source->identity(), com::IID_IPersistPropertyBag);
    ASSERT_EQ(saver->Save(bag.get(), 1, 1), com::S_OK);
    ASSERT_EQ(bag->size(), 5u);
    const char16_t* names[] = {u"ScrollBars", u"TapEventOff", u"Enabled", u"BorderStyle", u"Appearance"};
    // The order is checked along with the names; the position in the bag is the order in which the
    // control wrote them.
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(bag->name(i), names[i]);

    const com::SIZEL size{7000, 3000};
    // Set after the bag was saved and before the stream is, since only the stream is expected to
    // bring the extent back.
    source->SetExtent(com::DVASPECT_CONTENT, &size);
    auto stream = com::make_object<com::MemStream>();
    auto streamer = Ptr<com::IPersistStreamInit>::query(source->identity(), com::IID_IPersistStreamInit);
    ASSERT_EQ(streamer->Save(stream.get(), 1), com::S_OK);

    // Shared by both loads. The last line asks for a clean control: loading puts values that
    // differ from the defaults, which through the setters could mark it changed, but a freshly
    // loaded control has nothing to save.
    auto check = [](clsViewControl& c) {
        EXPECT_FALSE(c.ScrollBarsOn());
        EXPECT_TRUE(c.TapEventOff());
        EXPECT_FALSE(c.IsEnabled());
        EXPECT_EQ(c.BorderStyle(), 0);
        EXPECT_EQ(c.Appearance(), 0);
        EXPECT_FALSE(c.dirty());
    };
    auto fromBag = NewControl();
    ASSERT_EQ(Ptr<com::IPersistPropertyBag>::query(fromBag->identity(), com::IID_IPersistPropertyBag)
                  ->Load(bag.get(), nullptr),
              com::S_OK);
    check(*fromBag);
    auto fromStream = NewControl();
    // Save left the position at the end of what it wrote; without going back to the start, Load
    // would find nothing to read.
    stream->Seek(0, 0, nullptr);
    ASSERT_EQ(Ptr<com::IPersistStreamInit>::query(fromStream->identity(), com::IID_IPersistStreamInit)
                  ->Load(stream.get()),
              com::S_OK);
    check(*fromStream);
    EXPECT_EQ(fromStream->win::ControlBase::extent().cx, 7000);  // the stream carries the extent
    EXPECT_EQ(fromStream->win::ControlBase::extent().cy, 3000);
}

// ---- the window and drawing ----

TEST_F(ViewControl, FramePerBorderStyleAndAppearance) {
    struct Case {
        std::int32_t border, appearance;
        int frame;  // pixels of frame on each side
        bool sunken;
    };
    // Appearance counts only when there is a border, so the two rows with BorderStyle 0 agree.
    // With both at 1 the edge is sunken and 2 pixels wide, which leaves a client area of 56 by 36
    // in the 60 by 40 container; with Appearance 0 it is one plain pixel and leaves 58 by 38.
    const Case cases[] = {{1, 1, 2, true}, {1, 0, 1, false}, {0, 1, 0, false}, {0, 0, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "BorderStyle " << c.border << " Appearance " << c.appearance);
        auto control = NewControl();
        control->put_BorderStyle(c.border);
        control->put_Appearance(c.appearance);
        win::ControlContainer container(60, 40, win::ContainerUnits::pixels);
        ASSERT_EQ(container.embed(control->identity()), com::S_OK);
        const win::HWND window = control->window();
        ASSERT_TRUE(window);
        // The two styles exclude each other: the plain border is set only for the one-pixel frame,
        // the client edge only for the sunken one. With both set, the client area would shrink by
        // the sum of the two.
        EXPECT_EQ((win::GetWindowLong(window, win::GWL_STYLE) & win::WS_BORDER) != 0, c.frame == 1);
        EXPECT_EQ((win::GetWindowLong(window, win::GWL_EXSTYLE) & win::WS_EX_CLIENTEDGE) != 0, c.sunken);
        win::RECT client{};
        win::GetClientRect(window, &client);
        EXPECT_EQ(client.right, 60 - 2 * c.frame);
        EXPECT_EQ(client.bottom, 40 - 2 * c.frame);
        // Lets pending paints happen before the picture is taken; otherwise the corner pixels
        // could still show what was there before the frame was drawn.
        viewtest::Drain();
        const QImage shot = platform::testing::grabFromWidget(win::Window::fromHandle(container.window()));
        const QColor corner = shot.pixelColor(0, 0);
        if (c.frame == 0) {
            EXPECT_EQ(corner, QColor(Qt::white)) << "COLOR_WINDOW up to the edge";
        } else if (c.sunken) {
            // The exact shades of a sunken edge are left open. It is enough that the top left
            // corner is not background and that the far corner, pixel 59, 39 of the 60 by 40 area,
            // has another colour, which a flat frame would not give.
            EXPECT_NE(corner, QColor(Qt::white));
            EXPECT_NE(shot.pixelColor(59, 39), corner) << "lit below and right";
        } else {
            EXPECT_EQ(corner, QColor(Qt::black));
            EXPECT_EQ(shot.pixelColor(59, 39), QColor(Qt::black));
        }
    }
}

TEST_F(ViewControl, WindowClassHasTheArrowAndNoRedrawOnResize) {
    auto control = NewControl();
    win::ControlContainer container(40, 30, win::ContainerUnits::pixels);
    ASSERT_EQ(container.embed(control->identity()), com::S_OK);
    const win::HWND window = control->window();
    EXPECT_EQ(static_cast<win::HCURSOR>(win::GetClassLong(window, win::GCL_HCURSOR)), win::LoadCursor(win::IDC_ARROW));
    EXPECT_EQ(win::GetClassLong(window, win::GCL_HBRBACKGROUND), 6);
    char name[32] = {};
    win::GetClassName(window, name, sizeof name);
    EXPECT_STREQ(name, "OrbelView");
    std::int32_t hwnd = 0;
    control->get_hWnd(&hwnd);
    // The property carries the window handle as a 32-bit integer; cast back, it has to be the same
    // handle, because hosts pass it on to window functions.
    EXPECT_EQ(static_cast<win::HWND>(hwnd), window);
}

TEST_F(ViewControl, NoViewTextIsCentredBothWays) {
    auto control = NewControl();
    auto screen = platform::gdi::DeviceContext::display();
    auto dc = platform::gdi::DeviceContext::memory(screen.get());
    const platform::gdi::Handle bitmap = platform::gdi::CreateCompatibleBitmap(screen.get(), 300, 200);
    const platform::gdi::Handle old = dc->SelectObject(bitmap);
    dc->FillRect({0, 0, 300, 200}, platform::gdi::GetStockObject(platform::gdi::WHITE_BRUSH));
    // Draws straight into a memory bitmap without a container or window, so the control has to be
    // able to paint itself before it was ever put in place.
    control->onDraw(dc->handle(), {0, 0, 300, 200});
    // The box of inked pixels starts inside out, top at 200 and bottom at -1, and shrinks onto the
    // first pixel that is not white. If nothing was drawn it stays that way, and the comparison of
    // bottom with top fails.
    int top = 200, bottom = -1, left = 300, right = -1;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
            if (dc->GetPixel(x, y) != 0xFFFFFF) {
                top = std::min(top, y), bottom = std::max(bottom, y);
                left = std::min(left, x), right = std::max(right, x);
            }
    ASSERT_GE(bottom, top) << "something is drawn";
    // The middle of the ink is compared, with 4 pixels to spare, because letters do not fill their
    // line box evenly. Ink from row 95 to row 106, for example, has its middle at 100.5 and
    // passes.
    EXPECT_NEAR((top + bottom) / 2.0, 100, 4);
    EXPECT_NEAR((left + right) / 2.0, 150, 4);
    // The bitmap has to be out of the device context before it is deleted, since GDI does not
    // delete a bitmap that is still selected.
    dc->SelectObject(old);
    platform::gdi::DeleteObject(bitmap);
}

TEST_F(ViewControl, TheViewSharesTheWindowAndLeavesItToTheControl) {
    auto control = NewControl();
    IMapView* view = nullptr;
    control->get_View(&view);
    // Only the wrapper goes; the control keeps the view itself, which the checks below rely on.
    view->Release();
    {
        // The container lives in an inner block so that it is destroyed while the control goes on.
        // The check after the block then sees the view with no window, and the view must not keep
        // the handle of the one that is gone.
        win::ControlContainer container(80, 60, win::ContainerUnits::pixels);
        ASSERT_EQ(container.embed(control->identity()), com::S_OK);
        EXPECT_EQ(control->GetCoreView()->GetWindow(), control->window());
        const win::HWND window = control->window();
        // The window belongs to the control, so dropping the view must not destroy it. The view
        // made next is expected to take that same handle, without the control being put in place
        // again.
        control->put_FileName(nullptr);  // the view goes, the window stays
        EXPECT_TRUE(win::IsWindow(window));
        control->get_View(&view);  // a view made while in place takes the window at once
        view->Release();
        EXPECT_EQ(control->GetCoreView()->GetWindow(), window);
    }
    EXPECT_EQ(control->GetCoreView()->GetWindow(), 0u);  // gone with the container
}

// ---- events to a late-bound host ----

clsQueryInfo Ask(clsCoreDoc& doc) {
    // The answers come back in the query itself, which is why QueryHost gets its address and the
    // changed object is returned. The two values differ clearly, so the test can tell that the
    // event carries the second one, 73.5, ahead of the first, -1.
    clsQueryInfo query(14);
    query.SetValue1(-1.0);
    query.SetValue2(73.5);
    doc.QueryHost(&query);
    return query;
}

// A control with a view on the process's document and a sink.
struct Viewing {
    // Asking for the view is what makes it, and the document with it; the wrapper is not needed
    // after that. The sink has to be declared before this object, so that it is still there while
    // the control is taken down.
    explicit Viewing(RecordingSink& sink) : advised(Advised(sink)) {
        IMapView* view = nullptr;
        advised->control->get_View(&view);
        view->Release();
    }
    clsViewControl& control() { return *advised->control; }
    // Goes through the view each time, so it may be called only while the control has one: after
    // an empty file name there is nothing to dereference.
    clsCoreDoc& doc() { return *control().GetCoreView()->GetDocument(); }
    std::unique_ptr<AdvisedControl> advised;
};

class ViewControlEvents : public ControlTest {};

TEST_F(ViewControlEvents, ToleranceCheckShowsTheQueryAndWritesTheAnswersBack) {
    struct Case {
        std::optional<VARIANT_BOOL> ok, accept;
        bool answer1, answer2;
    };
    // An empty optional means the host does not touch that argument, so the true it arrived with
    // stands. In the row with 0 and -1 the first answer becomes false and the second true, which
    // shows that they are not swapped.
    const Case cases[] = {
        {std::nullopt, std::nullopt, true, true},  // the host leaves both as they came
        {0, 0, false, false},
        {0, -1, false, true},
        {-1, 0, true, false},
        {5, 0, true, false},  // any non-zero value is true
    };
    RecordingSink sink;
    Viewing viewing(sink);
    for (const Case& c : cases) {
        sink.events.clear();
        // Set anew in each round because it holds a reference to that round's case. Arg uses the
        // same index as the recorded args, so 3 and 4 are the two answers.
        sink.onEvent = [&](com::DISPID id, com::DISPPARAMS* params) {
            if (id != 23) return;
            if (c.ok) *Arg(params, 3).pboolVal = *c.ok;
            if (c.accept) *Arg(params, 4).pboolVal = *c.accept;
        };
        const clsQueryInfo answered = Ask(viewing.doc());
        ASSERT_EQ(sink.count(23), 1u);
        const auto& e = *sink.last(23);
        EXPECT_EQ(e.args[0].lVal, 14);
        EXPECT_EQ(e.args[1].dblVal, 73.5);  // Measured: the second value
        EXPECT_EQ(e.args[2].dblVal, -1.0);  // MapDistance: the first
        // The record shows the arguments as the control sent them, so both read true even in the
        // rows where the host writes 0 through the reference.
        EXPECT_EQ(e.args[3].boolVal, com::VARIANT_TRUE);
        EXPECT_EQ(e.args[4].boolVal, com::VARIANT_TRUE);
        for (com::VARTYPE t : e.types) EXPECT_TRUE(t & com::VT_BYREF);
        EXPECT_EQ(answered.GetAnswer1(), c.answer1);
        EXPECT_EQ(answered.GetAnswer2(), c.answer2);
    }
}

TEST_F(ViewControlEvents, WithoutAnySinkTheQueryIsAccepted) {
    auto control = NewControl();
    IMapView* view = nullptr;
    control->get_View(&view);
    view->Release();
    // With nobody connected the answers stay at true, so a document works on its own without a
    // host to approve its operations.
    const clsQueryInfo answered = Ask(*control->GetCoreView()->GetDocument());
    EXPECT_TRUE(answered.GetAnswer1() && answered.GetAnswer2());
}

TEST_F(ViewControlEvents, AHandlerSetOnTheDocumentHasTheLastWord) {
    RecordingSink sink;
    Viewing viewing(sink);
    bool handlerSawControlAnswer = false;
    // Runs after the control has passed on the host's answers. The sink has no handler here, so
    // both are still true when this one sees them; what it writes then is the final result.
    viewing.doc().SetHostQueryHandler([&](clsQueryInfo& q) {
        handlerSawControlAnswer = q.answer1 && q.answer2;
        q.answer1 = false;
        q.answer2 = false;
    });
    const clsQueryInfo answered = Ask(viewing.doc());
    EXPECT_TRUE(handlerSawControlAnswer);
    EXPECT_FALSE(answered.GetAnswer1() || answered.GetAnswer2());
}

TEST_F(ViewControlEvents, AssignFeatureLendsTheListForTheEventOnlyAndTheHostEditsIt) {
    RecordingSink sink;
    Viewing viewing(sink);
    // The list stores raw elements of the given size, 4 bytes for a 32-bit integer, which is why
    // Add and GetAt take addresses.
    clsList areas(4, nullptr);
    for (std::int32_t id : {7, 9}) areas.Add(&id);
    std::int32_t lent = 0;
    bool resolvedDuring = false;
    sink.onEvent = [&](com::DISPID id, com::DISPPARAMS* params) {
        if (id != 25) return;
        // The event carries a number, not an interface: the host turns it into an object with
        // LongToObject while the event runs. The number is kept so that the test can try it again
        // once Notify has returned.
        lent = *Arg(params, 0).plVal;
        com::IUnknown* object = LongToObject(lent);
        resolvedDuring = object != nullptr;
        auto integers = Ptr<IIntegers>::query(object, IID_IIntegers);
        // Inside the handler a failed ASSERT leaves only the lambda, so the checks after Notify
        // still run and report as well.
        ASSERT_TRUE(integers);
        // The collection works on the document's own list and not on a copy: 7 and 9 are removed
        // and 42 added here, and areas then holds the single value 42.
        integers->RemoveAll();
        integers->Add(42);
    };
    clsAssignmentNotice notice{&areas, nullptr, nullptr};
    viewing.doc().Notify(NOTIFY_ASSIGN_FEATURE, &notice);
    ASSERT_EQ(sink.count(25), 1u);
    EXPECT_NE(lent, 0);
    EXPECT_TRUE(resolvedDuring);
    EXPECT_EQ(LongToObject(lent), nullptr);  // withdrawn when the event returned
    EXPECT_EQ(sink.last(25)->args[1].lVal, 0);  // no feature
    ASSERT_EQ(areas.GetCount(), 1);
    std::int32_t kept = 0;
    areas.GetAt(0, &kept);
    EXPECT_EQ(kept, 42);
}

// The table request goes to the host as GetRecordset; a recordset's face it answers with
// becomes the engine's recordset object, which reads the row after the host let its face go.
// Anything else it answers with is let go and the request stays unanswered.
TEST_F(ViewControlEvents, TableRequestTakesTheHostsRecordsetFace) {
    namespace dao = platform::dao;
    // A real database file in the test's home folder with one row, so that the recordset the host
    // answers with can be read from end to end.
    auto db = dao::Engine::instance().create((platform::testing::testHome() / "tables.mdb").string());
    db->tables().append(dao::TableDef("Area0x000000FF")
                            .add_field("FeatureID", dao::FieldType::Long)
                            .add_field("Note", dao::FieldType::Text, 20));
    db->execute("INSERT INTO [Area0x000000FF] (FeatureID, Note) VALUES (7, 'seven')");
    RecordingSink sink;
    Viewing viewing(sink);
    bool answerFace = true;
    sink.onEvent = [&](com::DISPID id, com::DISPPARAMS* params) {
        if (id != 17) return;
        // An out parameter: whatever is put here carries a reference that passes to the control,
        // hence the detach on both branches.
        com::IDispatch** out = Arg(params, 1).ppdispVal;
        const com::VARIANT& ref = Arg(params, 0);
        // The table name may come as a reference to another variant or directly as a string; the
        // handler reads either form.
        const std::string table = com::bstr_to_utf8(ref.vt & com::VT_BYREF ? ref.pvarVal->bstrVal : ref.bstrVal);
        if (answerFace) {
            *out = dao::RecordsetObject::make(db->open_recordset(table, dao::Database::Kind::Table,
                                                                 dao::Database::ReadOnlyOption))
                       .detach();
        } else {
            // A database's face is no recordset.
            *out = dao::DatabaseObject::make(db).detach();
        }
    };
    clsTableRequest request{"Area0x000000FF"};
    viewing.doc().Notify(IMPORT_NOTIFY_OPEN_TABLE, &request);
    ASSERT_EQ(sink.count(17), 1u);
    ASSERT_NE(request.recordset, nullptr);
    ASSERT_NE(request.keeper, nullptr);
    // The request hands over a raw recordset together with a keeper that holds its object alive.
    // Adopting the keeper takes over that reference without adding one, so the access object is
    // what keeps the rows readable after the host's face is gone.
    auto access = Ptr<IMapRecordset>::adopt(
        CreateRecordsetAccess(request.recordset, Ptr<com::IUnknown>::adopt(request.keeper)));
    ASSERT_TRUE(access);
    Variant value;
    EXPECT_EQ(access->MoveFirst(), com::S_OK);
    EXPECT_EQ(access->GetField("Note", &value), com::S_OK);
    EXPECT_EQ(com::bstr_to_utf8(value.bstrVal), "seven");
    // Read-only: the engine cannot write through it.
    EXPECT_EQ(access->AddNew(), com::E_FAIL);
    // Lets the first recordset go before the second request is made.
    access = {};

    answerFace = false;
    clsTableRequest refused{"Area0x000000FF"};
    viewing.doc().Notify(IMPORT_NOTIFY_OPEN_TABLE, &refused);
    EXPECT_EQ(refused.recordset, nullptr);
    EXPECT_EQ(refused.keeper, nullptr);
}

TEST_F(ViewControlEvents, AttrRecordReadWritesTheNameBackIntoTheRequest) {
    RecordingSink sink;
    Viewing viewing(sink);
    clsRowsRequest request;
    // Whatever name the request starts with has to be replaced by the one the host writes, so a
    // placeholder is used that could not be mistaken for the answer.
    request.table = "?";
    request.rows = {"NAME", "ROAD"};
    request.id = 12;
    std::int32_t fields = -1;
    sink.onEvent = [&](com::DISPID id, com::DISPPARAMS* params) {
        if (id != 15) return;
        // Frees the string that came in and puts the new one in its place through the reference.
        // The recorded argument below still reads as the placeholder, since it was taken before
        // this handler ran, while the request has the new name.
        com::SysReAllocString(Arg(params, 0).pbstrVal, u"Streets");
        auto strings = Ptr<IStrings>::query(LongToObject(*Arg(params, 1).plVal), IID_IStrings);
        ASSERT_TRUE(strings);
        strings->get_Count(&fields);
    };
    viewing.doc().Notify(EXPORT_NOTIFY_ROWS, &request);
    ASSERT_EQ(sink.count(15), 1u);
    EXPECT_EQ(sink.last(15)->args[0].vt, com::VT_BSTR);
    EXPECT_EQ(com::bstr_view(sink.last(15)->args[0].bstrVal), u"?");
    EXPECT_EQ(sink.last(15)->args[2].lVal, 12);
    EXPECT_EQ(fields, 2);
    EXPECT_EQ(request.table, "Streets");
}

TEST_F(ViewControlEvents, AttrRecordReadFieldsReachTheRequestAndAKeptListIsInvalidAfter) {
    RecordingSink sink;
    Viewing viewing(sink);
    clsRowsRequest request;
    request.table = "ROADS";
    request.rows = {"NAME"};
    Ptr<IStrings> kept;
    sink.onEvent = [&](com::DISPID id, com::DISPPARAMS* params) {
        if (id != 15) return;
        // Taking a reference of its own is allowed for the host, and it keeps the collection
        // object alive beyond the event, but not its link to the request's list.
        kept = Ptr<IStrings>::query(LongToObject(*Arg(params, 1).plVal), IID_IStrings);
        ASSERT_TRUE(kept);
        BSTR text = com::bstr_from_utf8("ROAD_NO");
        kept->Add(text);
        // The text is freed right away and the request still shows ROAD_NO later, so the list has
        // to take its own copy of the string.
        com::SysFreeString(text);
    };
    viewing.doc().Notify(EXPORT_NOTIFY_ROWS, &request);
    ASSERT_TRUE(kept);
    EXPECT_EQ(request.rows, (std::vector<std::string>{"NAME", "ROAD_NO"}));
    // The host kept the collection past the event: it answers "Invalid object" and never
    // reaches the request.
    std::int32_t count = -1;
    EXPECT_EQ(kept->get_Count(&count), static_cast<HRESULT>(0x80040200u));
    BSTR late = com::bstr_from_utf8("LATE");
    EXPECT_EQ(kept->Add(late), static_cast<HRESULT>(0x80040200u));
    com::SysFreeString(late);
    EXPECT_EQ(request.rows.size(), 2u);
}

TEST_F(ViewControlEvents, DocumentEventsOnlyInThePrimaryControlViewEventsInBoth) {
    RecordingSink first, second;
    Viewing primary(first);
    Viewing other(second);
    // Both controls show the process's one document. The first view made is the primary one, so
    // the order of these two declarations decides which control gets the document's events.
    ASSERT_EQ(&primary.doc(), &other.doc());
    EXPECT_TRUE(primary.control().GetCoreView()->IsPrimaryView());
    EXPECT_FALSE(other.control().GetCoreView()->IsPrimaryView());

    // Document events.
    clsTapCountChange taps{0, 3};
    // Of the two numbers in the change, 0 and 3, the event carries the second. The operation code
    // below is passed by address too, so it needs a variable.
    primary.doc().Notify(NOTIFY_TAPS_COUNT, &taps);
    std::int32_t opc = 217;
    primary.doc().Notify(NOTIFY_OPERATION_BEGUN, &opc);
    EXPECT_EQ(first.ids(), (std::vector<com::DISPID>{32, 37}));
    EXPECT_EQ(first.last(32)->args[0].lVal, 3);
    EXPECT_EQ(first.last(37)->args[0].lVal, 217);
    EXPECT_TRUE(second.events.empty());

    // Zoom and pan of each view reach that view's control only; undo reaches both.
    first.events.clear();
    other.control().GetCoreView()->SetZoom(5000);
    EXPECT_EQ(second.count(41), 1u);
    EXPECT_EQ(second.last(41)->args[1].dblVal, 5000.0);
    primary.control().GetCoreView()->PanTo(clsDPoint(1e6, 1e6, UNASSIGNED_DOUBLE, 0), false);
    // The count is asserted first because last would have no record to give if the event had not
    // come. The first argument has to be a late-bound object passed by reference.
    ASSERT_EQ(first.count(42), 1u);
    EXPECT_EQ(first.last(42)->types[0], com::VT_BYREF | com::VT_DISPATCH);
    first.events.clear();
    second.events.clear();
    clsUndoManager& undo = primary.doc().GetUndoManager();
    undo.Begin(10000);
    undo.End();
    // At least one is asked for and not exactly one, since a step may announce more than one
    // change between its begin and its end.
    EXPECT_GE(first.count(8), 1u);
    EXPECT_GE(second.count(8), 1u);
}

TEST_F(ViewControlEvents, ClientUndoRecordsRaiseUndoInTheirControl) {
    RecordingSink sink;
    Viewing viewing(sink);
    clsUndoManager& undo = viewing.doc().GetUndoManager();
    // The manager object is tied to this control, so a record it adds knows where to raise Undo.
    // It comes with a reference that adopt takes over.
    Ptr<IUndoManager> manager = Ptr<IUndoManager>::adopt(NewUndoManager(&undo, &viewing.control()));
    com::BSTR info = com::bstr_from_utf8("journal 7");
    ASSERT_EQ(manager->AddAsTransaction(321, info), com::S_OK);
    com::SysFreeString(info);
    // Adding the step raised events of its own; they are cleared so that what follows comes from
    // the undo alone.
    sink.events.clear();
    ASSERT_EQ(manager->Undo(), com::S_OK);
    ASSERT_EQ(sink.count(21), 1u);
    EXPECT_EQ(sink.last(21)->args[0].lVal, 321);
    EXPECT_EQ(com::bstr_view(sink.last(21)->args[1].bstrVal), u"journal 7");
}

// The kept records of an edit of several features, as the replay fires them.
TEST_F(ViewControlEvents, AccumulationMergesRecordsOfOneFeature) {
    auto lineA = Line(kFive), lineB = Line(kSquare);
    clsFeature* a = lineA.get();
    clsFeature* b = lineB.get();
    struct Note {
        std::int32_t code;
        clsFeature* feature;
        std::int32_t first;
    };
    struct Case {
        const char* name;
        std::vector<Note> notes;
        std::vector<com::DISPID> fired;  // after the edit ends
    };
    // Commits are matched by feature, moves by feature and first point: two moves of point 2 give
    // one event, moves of points 2 and 3 give two. A move outweighs a commit of the same feature
    // whichever comes first, and added points are kept one by one, as two of them are two changes.
    const Case cases[] = {
        {"two commits of one feature: one UpdateFeature", {{NOTIFY_COMMITTED, a, 0}, {NOTIFY_COMMITTED, a, 0}}, {11}},
        {"a move after a commit replaces it", {{NOTIFY_COMMITTED, a, 0}, {NOTIFY_POINT_MOVED, a, 2}}, {29}},
        {"a commit after a move is dropped", {{NOTIFY_POINT_MOVED, a, 2}, {NOTIFY_COMMITTED, a, 0}}, {29}},
        {"the same move twice is one", {{NOTIFY_POINT_MOVED, a, 2}, {NOTIFY_POINT_MOVED, a, 2}}, {29}},
        {"moves of other points both go", {{NOTIFY_POINT_MOVED, a, 2}, {NOTIFY_POINT_MOVED, a, 3}}, {29, 29}},
        {"two features keep their own", {{NOTIFY_COMMITTED, a, 0}, {NOTIFY_COMMITTED, b, 0}}, {11, 11}},
        {"appended records are never merged", {{NOTIFY_POINTS_ADDED, a, 1}, {NOTIFY_POINTS_ADDED, a, 1}}, {27, 27}},
    };
    RecordingSink sink;
    Viewing viewing(sink);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sink.events.clear();
        viewing.doc().Notify(NOTIFY_EDIT_BEGINS, nullptr);
        std::vector<clsFeatureChangeRecord> records;
        // Notify receives the address of an element while the edit is still running. Without the
        // room reserved, the next push_back could move the records and leave an earlier address
        // pointing at freed memory.
        records.reserve(c.notes.size());
        for (const Note& n : c.notes) {
            if (n.code == NOTIFY_COMMITTED) {
                // The argument travels untyped, so it has to be the address of the clsDrawnObject
                // part that the receiver reads it as; the cast makes sure of that even if the two
                // addresses differ.
                viewing.doc().Notify(n.code, static_cast<clsDrawnObject*>(n.feature));
            } else {
                records.push_back({n.feature, n.first, 1, 0});
                viewing.doc().Notify(n.code, &records.back());
            }
        }
        EXPECT_TRUE(sink.events.empty()) << "kept while the edit runs";
        // Passed by address and read when the edit ends: 0 lets the kept events go out, 1 throws
        // them away. The variable further down with value 1 tests that second way.
        std::int32_t cancelled = 0;
        viewing.doc().Notify(NOTIFY_EDIT_ENDS, &cancelled);
        EXPECT_EQ(sink.ids(), c.fired);
    }
    // A cancelled edit drops what it kept.
    sink.events.clear();
    viewing.doc().Notify(NOTIFY_EDIT_BEGINS, nullptr);
    viewing.doc().Notify(NOTIFY_COMMITTED, static_cast<clsDrawnObject*>(a));
    std::int32_t cancelled = 1;
    viewing.doc().Notify(NOTIFY_EDIT_ENDS, &cancelled);
    EXPECT_TRUE(sink.events.empty());
    EXPECT_TRUE(viewing.control().Accumulated().empty());
}

TEST_F(ViewControlEvents, AFeatureCreationDuringAnEditAbandonsTheAccumulation) {
    auto line = Line(kFive);
    clsDrawnObject* a = line.get();
    RecordingSink sink;
    Viewing viewing(sink);
    viewing.doc().Notify(NOTIFY_EDIT_BEGINS, nullptr);
    viewing.doc().Notify(NOTIFY_COMMITTED, a);
    EXPECT_EQ(viewing.control().AccumulationDepth(), 1);
    clsFeatureAdded added{nullptr, nullptr};
    // Has to be set up before the notification, because the message comes up inside the Notify
    // call and waits for its answer there.
    platform::testing::scriptedPrompter().expect(platform::ui::IDOK, "Tried Accumulating feature creation");
    viewing.doc().Notify(NOTIFY_FEATURE_ADDED, &added);
    // Abandoning loses nothing: the depth drops to 0, the commit kept so far is fired first and
    // the creation after it, so the host sees both in the order they happened.
    EXPECT_EQ(viewing.control().AccumulationDepth(), 0);
    ASSERT_EQ(sink.ids(), (std::vector<com::DISPID>{11, 11}));
    EXPECT_EQ(sink.events[0].args[0].lVal, NOTIFY_COMMITTED);
    EXPECT_EQ(sink.events[1].args[0].lVal, NOTIFY_FEATURE_ADDED);
}

// Sends the three kinds of feature news while the manager undoes it.
class NewsWhenUndone : public clsUndoRecord {
public:
    // Holds only a reference, so the document has to outlive the record. That is the case when the
    // record sits in the document's own undo manager.
    explicit NewsWhenUndone(clsCoreDoc& doc) : doc_(doc) {}
    std::int32_t Undo() override {
        clsFeatureAdded added{nullptr, nullptr};
        doc_.Notify(NOTIFY_FEATURE_ADDED, &added);
        // The move names no feature on purpose: as plain news it raises no event, while during an
        // undo it still has to be told to the host in its undo form.
        clsFeatureChangeRecord moved{nullptr, 1, 1, 0};
        doc_.Notify(NOTIFY_POINT_MOVED, &moved);
        doc_.Notify(NOTIFY_REMOVING, nullptr);
        return 0;
    }

private:
    clsCoreDoc& doc_;
};

TEST_F(ViewControlEvents, FeatureNewsTakesItsUndoFormOnlyWhileTheManagerUndoes) {
    RecordingSink sink;
    Viewing viewing(sink);
    clsUndoManager& undo = viewing.doc().GetUndoManager();
    // Collects the first argument of each UpdateFeature event and then empties the sink, so each
    // call reports only what came since the last one.
    const auto updateInfos = [&] {
        std::vector<std::int32_t> infos;
        for (const auto& e : sink.events)
            if (e.id == 11) infos.push_back(e.args[0].lVal);
        sink.events.clear();
        return infos;
    };
    // Inside an ordinary open step the news is plain: the host records the feature in it.
    undo.Begin(10000);
    // Calls the record's Undo by hand, with the manager not undoing, so the codes must arrive
    // unchanged. An open step alone is not enough to turn them into their undo form.
    NewsWhenUndone(viewing.doc()).Undo();
    // The record is handed over to the manager, which runs it once more when the step is undone.
    // Only that second run may produce the undo codes.
    undo.Add(new NewsWhenUndone(viewing.doc()));
    undo.End();
    // (a point move without its feature is no event of its own)
    EXPECT_EQ(updateInfos(), (std::vector<std::int32_t>{NOTIFY_FEATURE_ADDED, NOTIFY_REMOVING}));
    undo.Undo();
    // The codes follow the order in which the record sends its news: creation, point move,
    // removal. The middle one shows that the move without a feature, silent before, is now
    // reported as an update.
    EXPECT_EQ(updateInfos(), (std::vector<std::int32_t>{0x60014, 0x60016, 0x60015}));
    EXPECT_EQ(sink.count(29), 0u);
}

TEST_F(ViewControlEvents, PolygonBooleanOperationPassesItsTypeByValue) {
    RecordingSink sink;
    auto advised = Advised(sink);
    // Fired directly on a control that never had a view. The null list becomes the number 0, so a
    // host can tell that there is nothing to look up.
    advised->control->FirePolygonBooleanOperation(nullptr, 3, nullptr);
    ASSERT_EQ(sink.count(43), 1u);
    const auto& e = *sink.last(43);
    EXPECT_EQ(e.types, (std::vector<com::VARTYPE>{com::VT_BYREF | com::VT_I4, com::VT_I4, com::VT_BYREF | com::VT_I4}));
    EXPECT_EQ(e.args[1].lVal, 3);
    EXPECT_EQ(e.args[2].lVal, 0);  // no fragments
}

TEST_F(ViewControlEvents, ScribbleLendsTheInkForTheEventOnly) {
    RecordingSink sink;
    auto advised = Advised(sink);
    clsStrokeInk ink;
    std::int32_t handle = 0;
    clsInk* during = nullptr;
    // Does not look at the identifier, since FireScribble is the only call made here. Both the
    // number and what it led to are kept for the checks after the event.
    sink.onEvent = [&](com::DISPID, com::DISPPARAMS* params) {
        handle = *Arg(params, 0).plVal;
        during = LongToInk(handle);
    };
    advised->control->FireScribble(&ink);
    EXPECT_EQ(during, &ink);
    // The ink still exists at this point, yet its number leads nowhere, because it was withdrawn
    // when the event returned. Zero and a number that was never handed out give null as well, so a
    // host's stray value is not taken for an address.
    EXPECT_EQ(LongToInk(handle), nullptr);
    EXPECT_EQ(LongToInk(0), nullptr);
    EXPECT_EQ(LongToInk(0x12345), nullptr);
}

}  // namespace

namespace {

TEST_F(ViewControlEvents, ValidationOffersFeaturesOrWordsAndTheHostsOperationStands) {
    RecordingSink sink;
    Viewing viewing(sink);
    std::vector<std::int32_t> words = {1, 2, 3};
    clsFeatureList features;
    struct Seen {
        bool integers = false, mapFeatures = false;
        std::int32_t count = -1;
    } seen;
    std::int32_t answer = 0;
    // One handler serves all the blocks below. It reads answer by reference, so each block sets it
    // before Notify, and it starts by clearing seen so that nothing is left over from the block
    // before.
    sink.onEvent = [&](com::DISPID id, com::DISPPARAMS* params) {
        if (id != 24) return;
        seen = {};
        com::IUnknown* object = LongToObject(*Arg(params, 1).plVal);
        // The kind of list is found by asking for each interface in turn. An object that is not
        // there gives an empty Ptr for both, which the last block relies on.
        if (auto i = Ptr<IIntegers>::query(object, IID_IIntegers)) {
            seen.integers = true;
            // The count is read before the 9 is added, so it shows what the request offered: 3 for
            // the words 1, 2, 3, although the list ends with four.
            i->get_Count(&seen.count);
            i->Add(9);  // the request's own list
        }
        if (auto f = Ptr<IMapFeatures>::query(object, IID_IMapFeatures)) {
            seen.mapFeatures = true;
            f->get_Count(&seen.count);
        }
        *Arg(params, 0).plVal = answer;
    };
    {
        SCOPED_TRACE("a merge of taps offers the features");
        answer = VALIDATE_TAPS_MERGE;
        clsValidationRequest request{VALIDATE_TAPS_MERGE, &features};
        viewing.doc().Notify(NOTIFY_DOCUMENT_REQUEST, &request);
        EXPECT_TRUE(seen.mapFeatures);
        EXPECT_EQ(seen.count, 0);
        EXPECT_EQ(request.operation, VALIDATE_TAPS_MERGE);
    }
    {
        SCOPED_TRACE("deleting part of a line offers its words; a host that clears it refuses");
        answer = 0;
        clsValidationRequest request{VALIDATE_DELETE_PART, nullptr, &words};
        viewing.doc().Notify(NOTIFY_DOCUMENT_REQUEST, &request);
        EXPECT_TRUE(seen.integers);
        EXPECT_EQ(seen.count, 3);
        // The host's value stands as it is: the 0 written in the handler replaces the operation
        // the request came with. The change to the word list arrives even though the operation was
        // refused.
        EXPECT_EQ(request.operation, 0);
        EXPECT_EQ(words, (std::vector<std::int32_t>{1, 2, 3, 9}));
    }
    {
        SCOPED_TRACE("the linked features' question takes the host's triplets");
        answer = REQUEST_LINKED_FEATURES;
        std::vector<std::int32_t> triplets = {5, 6, 7};
        clsLinkedFeatureRequest request{REQUEST_LINKED_FEATURES, nullptr, &triplets};
        viewing.doc().Notify(NOTIFY_DOCUMENT_REQUEST, &request);
        EXPECT_TRUE(seen.integers);
        EXPECT_EQ(triplets, (std::vector<std::int32_t>{5, 6, 7, 9}));
    }
    {
        SCOPED_TRACE("no list gives 0");
        answer = VALIDATE_MERGE_AREAS;
        clsValidationRequest request{VALIDATE_MERGE_AREAS, nullptr};
        viewing.doc().Notify(NOTIFY_DOCUMENT_REQUEST, &request);
        EXPECT_FALSE(seen.integers || seen.mapFeatures);
        EXPECT_EQ(sink.last(24)->args[1].lVal, 0);
    }
}

// Runs a step of the manager; the sink's host answers its end (NewUndo) with a step of its
// own (tag) through the undo manager object the event lends. Whether it got to add it.
bool StepAnsweredWithAHostStep(RecordingSink& sink, clsUndoManager& undo, std::int32_t tag) {
    bool added = false;
    // Acts once, and only on the end of a step. The manager object comes out of the event's second
    // argument, so the host adds its record through what the control lent and not through a
    // manager the test made.
    sink.onEvent = [&](com::DISPID id, com::DISPPARAMS* params) {
        if (id != 8 || added || *Arg(params, 0).plVal != NOTIFY_UNDO_CHANGED) return;
        auto manager = Ptr<IUndoManager>::query(LongToObject(*Arg(params, 1).plVal), IID_IUndoManager);
        ASSERT_TRUE(manager);
        com::BSTR info = com::bstr_from_utf8("host step");
        added = true;  // first: the host's own step ends with this event again
        EXPECT_EQ(manager->AddAsTransaction(tag, info), com::S_OK);
        com::SysFreeString(info);
    };
    // An empty step is enough to raise the event. The host's own step is added while End is still
    // running, so it is complete when this returns.
    undo.Begin(10000);
    undo.End();
    // The handler refers to local variables of this function and must not be called after it has
    // returned.
    sink.onEvent = nullptr;
    return added;
}

TEST_F(ViewControlEvents, NewUndoInASecondControlAddsRecordsThatTheDocumentsPrimaryControlUndoes) {
    RecordingSink first, second;
    Viewing primary(first);
    Viewing other(second);
    clsUndoManager& undo = primary.doc().GetUndoManager();
    // The host answers in the second control, but the record goes into the document's undo
    // manager. Such a record belongs to the document, so the Undo event is expected in the primary
    // control and not in the one that added it.
    ASSERT_TRUE(StepAnsweredWithAHostStep(second, undo, 77));
    first.events.clear();
    second.events.clear();
    // Undoes the host's step, since it was added last.
    undo.Undo();
    EXPECT_EQ(first.count(21), 1u);
    EXPECT_EQ(second.count(21), 0u);
    ASSERT_TRUE(first.last(21));
    EXPECT_EQ(first.last(21)->args[0].lVal, 77);

    // The view's own manager belongs to that view's control.
    clsUndoManager& own = other.control().GetCoreView()->GetUndoManager();
    ASSERT_TRUE(StepAnsweredWithAHostStep(second, own, 78));
    first.events.clear();
    second.events.clear();
    own.Undo();
    EXPECT_EQ(second.count(21), 1u);
    EXPECT_EQ(first.count(21), 0u);
}

}  // namespace

namespace {

// Dark pixels of the control's window: the text's ink.
int DarkPixels(win::HWND window) {
    // Takes the client area only, so the frame around it does not count as ink. The limit of 96 on
    // the grey value leaves out pale edge pixels of smoothed letters.
    const QImage image = win::Window::fromHandle(window)->clientImage();
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) dark += qGray(image.pixel(x, y)) < 96;
    return dark;
}

TEST_F(ViewControl, TheViewPaintsInPlaceOfTheNoViewText) {
    auto control = NewControl();
    control->put_BorderStyle(0);
    win::ControlContainer container(200, 100, win::ContainerUnits::pixels);
    ASSERT_EQ(container.embed(control->identity()), com::S_OK);
    viewtest::Drain();
    EXPECT_GT(DarkPixels(control->window()), 20) << "the text";
    IMapView* view = nullptr;
    control->get_View(&view);
    view->Release();
    control->Refresh();
    viewtest::Drain();
    EXPECT_EQ(DarkPixels(control->window()), 0) << "an empty map";
    // No Refresh follows this time, unlike after get_View: dropping the view has to make the
    // control repaint by itself, or the empty map would stay on the screen.
    control->put_FileName(nullptr);
    viewtest::Drain();
    EXPECT_GT(DarkPixels(control->window()), 20) << "the text again";
}

}  // namespace

namespace {

// A double property of a late-bound object.
double GetDouble(com::IDispatch* object, const char16_t* name) {
    // The names are passed as an array of non-const pointers, hence the cast; the call only reads
    // them.
    com::LPOLESTR names[] = {const_cast<com::LPOLESTR>(name)};
    com::DISPID id = 0;
    EXPECT_EQ(object->GetIDsOfNames(com::IID_NULL, names, 1, 0, &id), com::S_OK);
    com::DISPPARAMS none{};
    Variant out;
    EXPECT_EQ(object->Invoke(id, com::IID_NULL, 0, com::DISPATCH_PROPERTYGET, &none, &out, nullptr, nullptr),
              com::S_OK);
    // Read without any conversion, so the property has to come as a double in the first place.
    return out.dblVal;
}

TEST_F(ViewControlEvents, PannedHandsBothExtentsAsLateBoundRectangles) {
    RecordingSink sink;
    auto advised = Advised(sink);
    double widths[2] = {0, 0};
    VARIANT_BOOL final = 0;
    sink.onEvent = [&](com::DISPID id, com::DISPPARAMS* params) {
        if (id != 42) return;
        for (int i = 0; i < 2; ++i) {
            // The rectangles are read while the event runs, without taking a reference; the test
            // keeps only the numbers.
            com::IDispatch* rect = *Arg(params, static_cast<com::UINT>(i)).ppdispVal;
            ASSERT_TRUE(rect);
            widths[i] = GetDouble(rect, u"Width");
        }
        final = *Arg(params, 2).pboolVal;
    };
    com::VARIANT_BOOL done = com::VARIANT_TRUE;
    advised->control->FirePanned(Rectangle(0, 0, 2000, 1000), Rectangle(0, 0, 4000, 1000), done);
    // The rectangles go in with the document's units and come out divided by the unit factor. The
    // two widths differ, 2000 and 4000, so swapped extents would show.
    EXPECT_EQ(widths[0], 2000 / GetUnitFactor());  // interface units
    EXPECT_EQ(widths[1], 4000 / GetUnitFactor());
    EXPECT_EQ(final, com::VARIANT_TRUE);
}

}  // namespace

namespace {

TEST_F(ViewControlEvents, AHostRecordOutlivingItsControlUndoesQuietly) {
    // A second control on the same document keeps it, and with it the undo manager, alive after
    // the control that added the record is destroyed at the end of the block.
    auto keeper = NewControl();  // keeps the document
    IMapView* view = nullptr;
    keeper->get_View(&view);
    view->Release();
    clsUndoManager& undo = keeper->GetCoreView()->GetDocument()->GetUndoManager();
    {
        RecordingSink sink;
        auto gone = Advised(sink);
        // Ties the record to the control that is about to go. The record stays in the document's
        // manager, so it has to notice that its control is gone and must not call into it.
        Ptr<IUndoManager> manager = Ptr<IUndoManager>::adopt(NewUndoManager(&undo, gone->control.get()));
        com::BSTR info = com::bstr_from_utf8("orphan");
        ASSERT_EQ(manager->AddAsTransaction(5, info), com::S_OK);
        com::SysFreeString(info);
    }
    EXPECT_EQ(undo.Undo(), 0);  // the record names no control any more
}

}  // namespace

namespace {

TEST_F(ViewControlEvents, UpdateFeatureLendsTheFeaturesWrapperForTheEvent) {
    RecordingSink sink;
    Viewing viewing(sink);
    auto line = Line(kFive);
    std::int32_t lent = 0;
    clsDrawnObject* behind = nullptr;
    sink.onEvent = [&](com::DISPID id, com::DISPPARAMS* params) {
        if (id != 11) return;
        lent = *Arg(params, 1).plVal;
        // The number leads to the feature's wrapper only while the event runs; after Notify the
        // same number gives null, although the feature itself still exists.
        com::IUnknown* wrapper = LongToObject(lent);
        ASSERT_TRUE(wrapper);
        // The wrapper's own identifier yields the feature behind it.
        clsDrawnObject* object = nullptr;
        if (SUCCEEDED(wrapper->QueryInterface(CLSID_MapPolyline, reinterpret_cast<void**>(&object)))) behind = object;
    };
    viewing.doc().Notify(NOTIFY_COMMITTED, static_cast<clsDrawnObject*>(line.get()));
    ASSERT_EQ(sink.count(11), 1u);
    EXPECT_EQ(sink.last(11)->args[0].lVal, NOTIFY_COMMITTED);
    EXPECT_EQ(sink.last(11)->args[2].lVal, 0);  // no parent but for an insertion
    EXPECT_NE(lent, 0);
    // The very feature that was committed, not a copy, so a host's changes through the wrapper
    // reach the document's object.
    EXPECT_EQ(behind, line.get());
    EXPECT_EQ(LongToObject(lent), nullptr);
}

}  // namespace
