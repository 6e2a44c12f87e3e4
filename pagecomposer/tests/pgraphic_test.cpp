// The graphics' automation objects: the wrapper's forwarding by kind with its defaults, the
// notices its setters send, the target of scale bars and north arrows found by name, the
// wrapper emptied by its graphic's deletion, Duplicate, and the enumerators over live and
// owned lists.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "pagecomposer/ELLIPSE.h"
#include "pagecomposer/LINEGRAPH.h"
#include "pagecomposer/METATEXT.h"
#include "pagecomposer/NARROW.h"
#include "pagecomposer/PGRAPHIC.h"
#include "pagecomposer/PICTURE.h"
#include "pagecomposer/SCALEBAR.h"
#include "pagecomposer/VIEWFRAME.h"
#include "pagecomposer/tests/pagecomposer_testing.h"
#include "platform/com/bstr.h"

using namespace pagecomposer;
using pagecomposer_testing::NoticeRecorder;
using pagecomposer_testing::openTemplate;
using platform::com::BSTR;
using platform::com::BStr;
using platform::com::E_FAIL;
using platform::com::Ptr;
using platform::com::S_OK;

namespace {

// Takes over the string: it is freed here, after the UTF-8 copy is made, so a BSTR passed in must
// not be used again by the caller.
std::string Text(BSTR text) {
    std::string out = platform::com::bstr_to_utf8(text);
    platform::com::SysFreeString(text);
    return out;
}

// One graphic of every kind in a template, each under its kind's name.
struct Page {
    // The names and rectangles are relied on by number in the tests below. The view frame, for
    // one, spans (0, 60) to (80, 120), so its centre is (40, 90), and the paper-to-map check
    // reckons from that point.
    Page() : tpl(openTemplate()) {
        // Both points lie at y 0, from x 0 to x 30, which is why the line later reports a Width of
        // 30 and a Height of 0.
        const clsDPoint points[] = {clsDPoint(0, 0, UNASSIGNED_DOUBLE, 0), clsDPoint(30, 0, UNASSIGNED_DOUBLE, 0)};
        auto* line = new clsLineGraphic("Line");
        line->SetPoints(points, 2);
        Add(line);
        Add(new clsRectGraphic(Rectangle(0, 20, 40, 10), "Rect"));
        Add(new clsEllipseGraphic(Rectangle(50, 20, 40, 10), "Ellipse"));
        Add(new clsTextGraphic(Rectangle(0, 40, 40, 10), "Text"));
        Add(new clsMetaTextGraphic(Rectangle(50, 40, 40, 10), "Meta"));
        Add(new clsViewFrameGraphic(Rectangle(0, 60, 80, 60), "View"));
        Add(new clsScalebarGraphic(Rectangle(0, 130, 60, 12), "Scalebar"));
        Add(new clsNorthArrowGraphic(Rectangle(70, 130, 12, 12), "NorthArrow"));
        Add(new clsPictureGraphic(Rectangle(100, 20, 20, 20), "Pic"));
    }
    // The template takes the raw pointer and frees the graphic with its list, so nothing here
    // deletes one. The false asks for no unique name: each graphic must keep the name it was made
    // with, because Find, Wrap and As look it up by that name.
    void Add(clsGraphic* graphic) { EXPECT_TRUE(tpl->AddGraphic(graphic, false)); }
    clsGraphic* Find(const std::string& name) const { return tpl->FindGraphic(name); }
    // WrapGraphic hands back a reference that adopt takes over without adding another, so the
    // wrapper goes when the Ptr does. A name that is not found is recorded as a failure, yet the
    // test goes on with an empty wrapper instead of a null pointer.
    Ptr<IPlotGraphic> Wrap(const std::string& name) const {
        clsGraphic* graphic = Find(name);
        EXPECT_NE(graphic, nullptr) << name;
        return Ptr<IPlotGraphic>::adopt(WrapGraphic(graphic));
    }
    // Precondition: the name belongs to a graphic of type G. The result of the cast is
    // dereferenced at once, so the caller must pass a matching pair, such as clsScalebarGraphic
    // with "Scalebar".
    template <class G>
    G& As(const std::string& name) const {
        return *dynamic_cast<G*>(Find(name));
    }

    Ptr<PlotTemplate> tpl;
};

// These strings serve both as the graphics' names in Page and as the entries of Member::applies. A
// new kind has to be added to Page and to this list under the same name, or Wrap will not find it.
const char* const kKinds[] = {"Line", "Rect", "Ellipse", "Text", "Meta", "View", "Scalebar", "NorthArrow", "Pic"};

// A member written with a value and read back: kinds outside `applies` read the default.
struct Member {
    const char* name;
    // Kinds, by their names in kKinds, on which the written value must stick.
    std::set<std::string> applies;
    // Called on every kind, also those outside applies, so a setter must put up with a graphic it
    // does not fit.
    std::function<void(IPlotGraphic&)> put;
    // Yields text, so that numbers, enumerators and strings can share one table and one
    // comparison.
    std::function<std::string(IPlotGraphic&)> get;
    // The value as get prints it, not as put passes it: the colour 0x123456 is listed as
    // "1193046".
    std::string written;
    // Expected from a kind outside applies and also from a wrapper without a graphic. It has to
    // differ from written, or a setter that did nothing could not be told from one that worked.
    std::string fallback;
};

// T is named by the caller and must be the exact type the getter writes to. Enumerators print as
// their integer value and doubles with six decimals, hence expectations such as "33.000000".
template <class T, class Getter>
std::string Number(IPlotGraphic& g, Getter getter) {
    T value{};
    EXPECT_EQ((g.*getter)(&value), S_OK);
    return std::to_string(value);
}

// The getter passes ownership of its BSTR to the caller, and Text frees it once it is converted.
template <class Getter>
std::string String(IPlotGraphic& g, Getter getter) {
    BSTR value = nullptr;
    EXPECT_EQ((g.*getter)(&value), S_OK);
    return Text(value);
}

const std::set<std::string> kAll(std::begin(kKinds), std::end(kKinds));
// Line and Ellipse are left out: SetExtent does not act on them, and they read an extent width of
// 0 even though both have a Width.
const std::set<std::string> kBoxes = {"Rect", "Text", "Meta", "View", "Scalebar", "NorthArrow", "Pic"};
// The scale bar counts as a text kind for its font and alignment, but not for the Text member,
// which names its own two kinds.
const std::set<std::string> kTexts = {"Text", "Meta", "Scalebar"};

// Where a setter takes several values, one getter stands for the whole call: the width for
// SetExtent, the y for SetViewCentre, the x for SetViewGridOrigin and HasMask for SetMask. The
// other parts are not checked by this table.
std::vector<Member> Members() {
    return {
        {"LineColour", kAll, [](IPlotGraphic& g) { g.put_LineColour(0x123456); },
         [](IPlotGraphic& g) { return Number<std::int32_t>(g, &IPlotGraphic::get_LineColour); }, "1193046", "0"},
        {"BackColour", kAll, [](IPlotGraphic& g) { g.put_BackColour(0xFF); },
         [](IPlotGraphic& g) { return Number<std::int32_t>(g, &IPlotGraphic::get_BackColour); }, "255", "0"},
        {"FillStyle", kAll, [](IPlotGraphic& g) { g.put_FillStyle(fsHatchCross); },
         [](IPlotGraphic& g) { return Number<FillStyleConstants>(g, &IPlotGraphic::get_FillStyle); }, "6", "1"},
        {"SetExtent", kBoxes, [](IPlotGraphic& g) { g.SetExtent(33, 22); },
         [](IPlotGraphic& g) { return Number<double>(g, &IPlotGraphic::get_ExtentWidth); }, "33.000000", "0.000000"},
        // A scale bar is a text frame: its font is the frame's.
        {"FontSpec", kTexts, [](IPlotGraphic& g) { g.put_FontSpec(BStr(u"Arial, 9").get()); },
         [](IPlotGraphic& g) { return String(g, &IPlotGraphic::get_FontSpec); }, "Arial, 9", ""},
        // The scale bar's text is its own; a meta-text frame takes the text directly.
        {"Text", {"Text", "Meta"}, [](IPlotGraphic& g) { g.put_Text(BStr(u"<User>").get()); },
         [](IPlotGraphic& g) { return String(g, &IPlotGraphic::get_Text); }, "<User>", ""},
        {"TextAlign", kTexts, [](IPlotGraphic& g) { g.put_TextAlign(taRight); },
         [](IPlotGraphic& g) { return Number<TextAlignConstants>(g, &IPlotGraphic::get_TextAlign); }, "2", "0"},
        {"ScalebarUnits", {"Scalebar"}, [](IPlotGraphic& g) { g.put_ScalebarUnits(unKm); },
         [](IPlotGraphic& g) { return Number<UnitConstants>(g, &IPlotGraphic::get_ScalebarUnits); }, "3", "2"},
        {"ScalebarDivisions", {"Scalebar"}, [](IPlotGraphic& g) { g.put_ScalebarDivisions(2.5); },
         [](IPlotGraphic& g) { return Number<double>(g, &IPlotGraphic::get_ScalebarDivisions); }, "2.500000",
         "0.000000"},
        {"ViewScale", {"View"}, [](IPlotGraphic& g) { g.put_ViewScale(2500); },
         [](IPlotGraphic& g) { return Number<std::int32_t>(g, &IPlotGraphic::get_ViewScale); }, "2500", "0"},
        {"SetViewCentre", {"View"}, [](IPlotGraphic& g) { g.SetViewCentre(1000, 2000); },
         [](IPlotGraphic& g) { return Number<double>(g, &IPlotGraphic::get_ViewCentreY); }, "2000.000000",
         "0.000000"},
        {"SetViewGridOrigin", {"View"}, [](IPlotGraphic& g) { g.SetViewGridOrigin(7, 8); },
         [](IPlotGraphic& g) { return Number<double>(g, &IPlotGraphic::get_ViewGridOriginX); }, "7.000000",
         "0.000000"},
        {"SelectedAreas", {"View"}, [](IPlotGraphic& g) { g.put_SelectedAreas(BStr(u"3;4").get()); },
         [](IPlotGraphic& g) { return String(g, &IPlotGraphic::get_SelectedAreas); }, "3;4", ""},
        {"ViewGridAbbreviationMask", {"View"},
         [](IPlotGraphic& g) { g.put_ViewGridAbbreviationMask(BStr(u"##.#").get()); },
         [](IPlotGraphic& g) { return String(g, &IPlotGraphic::get_ViewGridAbbreviationMask); }, "##.#", ""},
        {"SetMask", {"View"}, [](IPlotGraphic& g) { g.SetMask(1, 2, 3, 4); },
         [](IPlotGraphic& g) { return Number<std::int16_t>(g, &IPlotGraphic::get_HasMask); }, "1", "0"},
        {"ViewBinding", {"View"}, [](IPlotGraphic& g) { g.put_ViewBinding(pvbSubview3); },
         [](IPlotGraphic& g) { return Number<ViewBindingConstants>(g, &IPlotGraphic::get_ViewBinding); }, "5",
         "0"},
        {"PictureMode", {"Pic"}, [](IPlotGraphic& g) { g.put_PictureMode(smClip); },
         [](IPlotGraphic& g) { return Number<ScaleModeConstants>(g, &IPlotGraphic::get_PictureMode); }, "0", "2"},
        {"MetaTextServer", {"Meta"}, [](IPlotGraphic& g) { g.put_MetaTextServer(BStr(u"Tags.Server").get()); },
         [](IPlotGraphic& g) { return String(g, &IPlotGraphic::get_MetaTextServer); }, "Tags.Server", ""},
        {"NorthArrowLetter", {"NorthArrow"}, [](IPlotGraphic& g) { g.put_NorthArrowLetter(BStr(u"Z").get()); },
         [](IPlotGraphic& g) { return String(g, &IPlotGraphic::get_NorthArrowLetter); }, "Z", ""},
        // The outline goes out as a boolean.
        {"NorthArrowOutline", {"NorthArrow"}, [](IPlotGraphic& g) { g.put_NorthArrowOutline(5); },
         [](IPlotGraphic& g) { return Number<std::int16_t>(g, &IPlotGraphic::get_NorthArrowOutline); }, "-1",
         "0"},
    };
}

TEST(PlotGraphic, EachMemberReachesOnlyTheKindsItBelongsTo) {
    for (const Member& member : Members()) {
        // A new template for each member, so that values written for one cannot show up in the
        // reading of the next. The kinds share it, since each has a graphic of its own.
        Page page;
        for (const char* kind : kKinds) {
            Ptr<IPlotGraphic> g = page.Wrap(kind);
            member.put(*g);
            // The setter has already run on this kind either way. For a kind outside the set the
            // getter must still answer the fallback, so PictureMode written to "Rect" reads "2"
            // and not the "0" that was passed.
            const bool applies = member.applies.count(kind) > 0;
            EXPECT_EQ(member.get(*g), applies ? member.written : member.fallback) << member.name << " on " << kind;
        }
    }
}

// Nothing can be read or written through a wrapper of no graphic, and every member says S_OK.
TEST(PlotGraphic, AnEmptyWrapperReadsTheDefaults) {
    // Wrapping null gives a real object, in the same state as a wrapper whose graphic has been
    // deleted. Callers can therefore use it without a null test on the interface pointer.
    Ptr<IPlotGraphic> empty = Ptr<IPlotGraphic>::adopt(WrapGraphic(nullptr));
    for (const Member& member : Members()) {
        member.put(*empty);
        EXPECT_EQ(member.get(*empty), member.name == std::string("FillStyle") ? "1" : member.fallback) << member.name;
    }
    // The line style's default is 100 rather than 0, so code that takes zero for "no graphic"
    // would misread it.
    EXPECT_EQ(Number<LineStyleConstants>(*empty, &IPlotGraphic::get_LineStyle), "100");
    EXPECT_EQ(String(*empty, &IPlotGraphic::get_Name), "");
    EXPECT_EQ(String(*empty, &IPlotGraphic::GetImageType), "None");
    Ptr<IPlotGrid> grid;
    // Success with a null object: whether there is a grid shows in the pointer, not in the result
    // code.
    EXPECT_EQ(empty->GetViewGrid(grid.put()), S_OK);
    EXPECT_FALSE(grid);
    // The map point starts at -1 so that the zero below proves PaperToMap wrote to it; from a
    // zeroed point the check would pass even if the call left it alone.
    CoordinatePair paper{5, 5}, map{-1, -1};
    EXPECT_EQ(empty->PaperToMap(&paper, &map), S_OK);
    EXPECT_EQ(map.x, 0.0);
    Ptr<IPlotGraphic> copy;
    // Duplicate has nothing to copy and no default to offer, so it fails here where the getters
    // above succeed. The out pointer is left null.
    EXPECT_EQ(empty->Duplicate(copy.put()), E_FAIL);
    EXPECT_FALSE(copy);
}

// The edge cases of the member table, one fixture each.
TEST(PlotGraphic, EdgeCasesOfTheMemberTable) {
    struct Case {
        // Shown by SCOPED_TRACE with a failure, since the checks inside the lambdas do not name
        // their case.
        const char* what;
        // Gets a Page made for this case alone and may delete or rename graphics freely.
        std::function<void(Page&)> check;
    };
    const Case cases[] = {
        {"a line has no box, an ellipse takes no box size; Width and Height work for all",
         [](Page& page) {
             Ptr<IPlotGraphic> line = page.Wrap("Line"), ellipse = page.Wrap("Ellipse");
             // The box width reads 0 although the line is 30 wide: ExtentWidth answers for box
             // kinds, while Width is worked out for a line as well.
             EXPECT_EQ(Number<double>(*line, &IPlotGraphic::get_ExtentWidth), "0.000000");
             // The call reports S_OK and changes nothing, so the width on the next line is still
             // the 40 given by Page. The result code does not tell a caller whether a kind took
             // the size.
             EXPECT_EQ(ellipse->SetExtent(5, 5), S_OK);
             EXPECT_EQ(Number<double>(*ellipse, &IPlotGraphic::get_Width), "40.000000");
             EXPECT_EQ(Number<double>(*line, &IPlotGraphic::get_Width), "30.000000");
             EXPECT_EQ(Number<double>(*line, &IPlotGraphic::get_Height), "0.000000");
             Ptr<IPlotGraphic> view = page.Wrap("View");
             EXPECT_EQ(Number<double>(*view, &IPlotGraphic::get_OriginY), "60.000000");
             EXPECT_EQ(Number<double>(*view, &IPlotGraphic::get_Height), "60.000000");
         }},
        {"a wrapper taken before DeleteGraphic is empty after it",
         [](Page& page) {
             // Taken before the deletion on purpose: the reads below go through a wrapper whose
             // graphic no longer exists and must answer defaults without touching it.
             Ptr<IPlotGraphic> rect = page.Wrap("Rect");
             EXPECT_EQ(page.tpl->DeleteGraphic(BStr(u"Rect").get()), S_OK);
             EXPECT_EQ(String(*rect, &IPlotGraphic::get_Name), "");
             EXPECT_EQ(Number<std::int32_t>(*rect, &IPlotGraphic::get_ClassID), "0");
             EXPECT_EQ(Number<LineStyleConstants>(*rect, &IPlotGraphic::get_LineStyle), "100");
             EXPECT_EQ(Number<FillStyleConstants>(*rect, &IPlotGraphic::get_FillStyle), "1");
             Ptr<IPlotGraphic> copy;
             // Duplicate needs a live graphic, so the wrapper behaves just like one made from
             // null.
             EXPECT_EQ(rect->Duplicate(copy.put()), E_FAIL);
             EXPECT_FALSE(copy);
         }},
        {"a rectangle's name leaves the scale bar without a target",
         [](Page& page) {
             auto& bar = page.As<clsScalebarGraphic>("Scalebar");
             // The bar starts with a valid target, so the null found below shows that a wrong name
             // clears the target rather than leaving the old one in place.
             bar.SetTarget(&page.As<clsViewFrameGraphic>("View"));
             Ptr<IPlotGraphic> wrapper = page.Wrap("Scalebar");
             // S_OK although "Rect" exists and is no view frame: a name that cannot serve is not
             // reported as an error, and the caller learns of it by reading the target back.
             EXPECT_EQ(wrapper->put_TargetViewFrame(BStr(u"Rect").get()), S_OK);
             EXPECT_EQ(bar.GetTarget(), nullptr);
             Ptr<IPlotGraphic> target;
             EXPECT_EQ(wrapper->get_TargetViewFrame(target.put()), S_OK);
             EXPECT_FALSE(target);
         }},
        {"HasMask is 1 and ClearMask takes it away",
         [](Page& page) {
             Ptr<IPlotGraphic> view = page.Wrap("View");
             view->SetMask(0, 0, 10, 10);
             std::int16_t has = 0;
             EXPECT_EQ(view->get_HasMask(&has), S_OK);
             // The mask flag is a plain 1, not the -1 of VARIANT_TRUE that the north arrow's
             // outline reads as. A comparison with VARIANT_TRUE would miss it.
             EXPECT_EQ(has, 1);
             view->ClearMask();
             // The variable still holds 1 from the first read, so the 0 below must have been
             // written by this call.
             view->get_HasMask(&has);
             EXPECT_EQ(has, 0);
         }},
        {"a text frame's scale-bar units are 2 and its image type None",
         [](Page& page) {
             Ptr<IPlotGraphic> text = page.Wrap("Text");
             EXPECT_EQ(Number<UnitConstants>(*text, &IPlotGraphic::get_ScalebarUnits), "2");
             EXPECT_EQ(String(*text, &IPlotGraphic::GetImageType), "None");
             Ptr<IPlotGraphic> pic = page.Wrap("Pic");
             EXPECT_EQ(String(*pic, &IPlotGraphic::GetImageType), "None") << "a picture without an image";
             // Starts as true so that the false below is known to come from LoadImage, which has
             // to set its result even on a kind that has no image.
             platform::com::VARIANT_BOOL loaded = platform::com::VARIANT_TRUE;
             // The call itself succeeds; whether a picture was loaded is told only through the
             // flag.
             EXPECT_EQ(text->LoadImage(BStr(u"nothing.wmf").get(), &loaded), S_OK);
             EXPECT_EQ(loaded, platform::com::VARIANT_FALSE);
         }},
        {"the north arrow's letter and outline repaint nothing and mark nothing",
         [](Page& page) {
             // Listens on the template's notifier, where a graphic's change would arrive, and is
             // made before the two setters run.
             NoticeRecorder notices(page.tpl->GetNotifier());
             Ptr<IPlotGraphic> arrow = page.Wrap("NorthArrow");
             arrow->put_NorthArrowLetter(BStr(u"S").get());
             arrow->put_NorthArrowOutline(0);
             EXPECT_TRUE(notices.codes.empty()) << "the view hears nothing, the template marks nothing";
             // The letter has changed all the same, so the silence above is not a setter that was
             // ignored.
             EXPECT_EQ(page.As<clsNorthArrowGraphic>("NorthArrow").GetNorthArrowLetter(), "S");
         }},
        {"a new server clears the meta-text frame's tag and repaints",
         [](Page& page) {
             auto& meta = page.As<clsMetaTextGraphic>("Meta");
             // Set before the recorder exists, so that the notice of this call is not counted with
             // the one from the server.
             meta.SetText("<Input>");
             NoticeRecorder notices(meta.GetNotifier());
             page.Wrap("Meta")->put_MetaTextServer(BStr(u"Tags.Server").get());
             EXPECT_EQ(meta.GetText(), "");
             EXPECT_EQ(meta.GetMetaTextServer(), "Tags.Server");
             // One notice covers both effects, the emptied tag and the new server name.
             EXPECT_EQ(notices.count(ntGraphicChanged), 1);
         }},
        {"every hand-out is a new wrapper of the same graphic",
         [](Page& page) {
             Ptr<IPlotGraphic> one, two;
             page.tpl->FindGraphic(BStr(u"Text").get(), one.put());
             page.tpl->FindGraphic(BStr(u"Text").get(), two.put());
             // Interface pointers do not identify a graphic: two look-ups of one name give
             // different wrappers. Compare what GraphicOf returns, as the next check does.
             EXPECT_NE(one.get(), two.get());
             EXPECT_EQ(GraphicOf(one.get()), GraphicOf(two.get()));
         }},
        {"paper and map through the view frame; zeros for another kind",
         [](Page& page) {
             Ptr<IPlotGraphic> view = page.Wrap("View");
             view->put_ViewScale(1000);
             view->SetViewCentre(500000, 200000);
             // The frame's centre is (40, 90) on paper, so this point lies 10 to the right of it
             // and 10 above. At a scale of 1000 that makes 10000 on the map, giving (510000,
             // 210000).
             CoordinatePair paper{50, 100}, map{}, back{};
             EXPECT_EQ(view->PaperToMap(&paper, &map), S_OK);
             EXPECT_DOUBLE_EQ(map.x, 500000 + 10 * 1000);
             EXPECT_DOUBLE_EQ(map.y, 200000 + 10 * 1000);
             // The inverse, fed with the result above, must return to the starting point.
             EXPECT_EQ(view->MapToPaper(&map, &back), S_OK);
             EXPECT_DOUBLE_EQ(back.x, 50);
             EXPECT_DOUBLE_EQ(back.y, 100);
             // Filled with -1 so that the zeros must have been written by the call on the
             // rectangle.
             CoordinatePair none{-1, -1};
             EXPECT_EQ(page.Wrap("Rect")->PaperToMap(&paper, &none), S_OK);
             EXPECT_EQ(none.x, 0.0);
             EXPECT_EQ(none.y, 0.0);
         }},
        {"the view frame's grid object is the frame's own grid",
         [](Page& page) {
             Ptr<IPlotGrid> grid;
             EXPECT_EQ(page.Wrap("View")->GetViewGrid(grid.put()), S_OK);
             // A null grid ends this lambda at once, as the lines below call through the pointer.
             ASSERT_TRUE(grid);
             // The automation side takes metres and the grid keeps thousandths of them: 250 is
             // read back as 250000. Reading it from the frame itself shows that the object edits
             // the frame's grid and not a copy.
             EXPECT_EQ(grid->put_Interval(250), S_OK);
             EXPECT_EQ(page.As<clsViewFrameGraphic>("View").GetViewGrid().GetInterval(), 250000) << "250 m";
             Ptr<IPlotGrid> none;
             // As for the empty wrapper, a kind without a grid answers S_OK and a null pointer.
             EXPECT_EQ(page.Wrap("Rect")->GetViewGrid(none.put()), S_OK);
             EXPECT_FALSE(none);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Page page;
        c.check(page);
    }
}

// What a setter tells its graphic: Changed (which the template takes for a modification) or
// nothing at all.
TEST(PlotGraphic, SettersChangeTheGraphicOrStaySilent) {
    struct Case {
        const char* kind;
        std::function<void(IPlotGraphic&)> put;
        // The exact number of ntGraphicChanged notices. Zero is stricter than it looks: those
        // cases may send no notice of any code.
        int changed;
    };
    const Case cases[] = {
        {"Rect", [](IPlotGraphic& g) { g.put_ShadowColour(0x808080); }, 1},
        {"Ellipse", [](IPlotGraphic& g) { g.put_LineStyle(lsDash); }, 1},
        {"View", [](IPlotGraphic& g) { g.put_ViewScale(5000); }, 1},
        {"View", [](IPlotGraphic& g) { g.put_ViewRotation(30); }, 1},
        {"View", [](IPlotGraphic& g) { g.put_ViewBitmapSymbolScaling(1); }, 1},
        {"View", [](IPlotGraphic& g) { g.put_ViewMinLineThickness(20); }, 1},
        {"View", [](IPlotGraphic& g) { g.put_ViewBinding(pvbMainview); }, 1},
        {"View", [](IPlotGraphic& g) { g.SetMask(0, 0, 5, 5); }, 1},
        {"View", [](IPlotGraphic& g) { g.ClearMask(); }, 1},
        {"View", [](IPlotGraphic& g) { g.put_ViewVectorSymbolScaling(0); }, 1},
        {"View", [](IPlotGraphic& g) { g.put_SelectedAreas(BStr(u"7").get()); }, 1},
        // The grid's own notice reaches the frame, which passes it on as its change.
        {"View", [](IPlotGraphic& g) { g.put_ViewGridAnnotationStyle(gasAll); }, 1},
        {"View", [](IPlotGraphic& g) { g.SetViewGridOrigin(1, 1); }, 1},
        {"View", [](IPlotGraphic& g) { g.put_ViewGridAnnotationMask(BStr(u"#").get()); }, 0},
        {"View", [](IPlotGraphic& g) { g.put_ViewGridAbbreviationMask(BStr(u"#").get()); }, 0},
        {"Scalebar", [](IPlotGraphic& g) { g.put_ScalebarStyle(sbBar); }, 1},
        {"Scalebar", [](IPlotGraphic& g) { g.put_ScalebarDivisions(5); }, 1},
        {"Text", [](IPlotGraphic& g) { g.put_Text(BStr(u"new").get()); }, 1},
        {"Pic", [](IPlotGraphic& g) { g.put_PictureMode(smIsotropic); }, 1},
        {"NorthArrow", [](IPlotGraphic& g) { g.put_NorthArrowLetter(BStr(u"S").get()); }, 0},
        {"NorthArrow", [](IPlotGraphic& g) { g.put_NorthArrowOutline(0); }, 0},
    };
    for (const Case& c : cases) {
        // The kind alone does not name a case, as "View" has many, so the position in the array is
        // printed with it.
        SCOPED_TRACE(testing::Message() << c.kind << ", case " << (&c - cases));
        Page page;
        // Made after the page is filled, so that adding the graphics is not counted. It listens at
        // the template, hence a notice must travel from the graphic through the template to be
        // seen.
        NoticeRecorder told(page.tpl->GetNotifier());
        c.put(*page.Wrap(c.kind));
        // Equality, not at least one: a grid setter whose notice passes through both the grid and
        // the frame must still arrive as a single change.
        EXPECT_EQ(told.count(ntGraphicChanged), c.changed);
        if (c.changed == 0) {
            EXPECT_TRUE(told.codes.empty());
        }
    }
}

// Rename: told, unchecked, and no modification of the template.
TEST(PlotGraphic, NameIsSetWithoutUniquenessOrModification) {
    Page page;
    // Kept as a pointer because the name stops working after the rename: "Rect" is gone by then,
    // and "Text" belongs to two graphics.
    clsGraphic* rect = page.Find("Rect");
    NoticeRecorder told(page.tpl->GetNotifier());
    Ptr<IPlotGraphic> wrapper = page.Wrap("Rect");
    EXPECT_EQ(wrapper->put_Name(BStr(u"Text").get()), S_OK);
    // A rename has a notice of its own and sends no ntGraphicChanged, so a listener that watches
    // only for changes does not hear of it.
    EXPECT_EQ(told.count(ntGraphicRenamed), 1);
    EXPECT_EQ(told.count(ntGraphicChanged), 0);
    EXPECT_EQ(rect->GetName(), "Text") << "a second Text, as asked";
    EXPECT_EQ(String(*wrapper, &IPlotGraphic::get_Name), "Text");
}

// The target is what the template finds under exactly that name, when it is a view frame.
TEST(PlotGraphic, TargetViewFrameIsFoundByItsExactName) {
    struct Case {
        const char* follower;
        const char16_t* name;
        // Name of the frame expected as target afterwards.
        const char* target;  // null: none
    };
    // The refused names cover different grounds: "view" differs in case, "Rect" exists but is
    // another kind, "Nowhere" does not exist, and the last is empty. "Other" is a second frame,
    // for a real switch from one target to another.
    const Case cases[] = {
        {"Scalebar", u"View", "View"},     {"NorthArrow", u"View", "View"}, {"Scalebar", u"view", nullptr},
        {"NorthArrow", u"Rect", nullptr},  {"Scalebar", u"Nowhere", nullptr}, {"Scalebar", u"", nullptr},
        {"Scalebar", u"Other", "Other"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.follower << " to " << platform::com::bstr_to_utf8(BStr(c.name).get()));
        Page page;
        page.Add(new clsViewFrameGraphic(Rectangle(100, 60, 40, 40), "Other"));
        auto& view = page.As<clsViewFrameGraphic>("View");
        Ptr<IPlotGraphic> follower = page.Wrap(c.follower);
        // Start from the first frame, so that a change of target shows.
        follower->put_TargetViewFrame(BStr(u"View").get());
        // Made after the first target is set, so that only the second setting counts.
        NoticeRecorder told(page.Find(c.follower)->GetNotifier());
        EXPECT_EQ(follower->put_TargetViewFrame(BStr(c.name).get()), S_OK);
        // One notice whatever the outcome: also when "View" is set again over itself, and when the
        // name finds nothing and the target is dropped.
        EXPECT_EQ(told.count(ntGraphicChanged), 1);
        Ptr<IPlotGraphic> target;
        EXPECT_EQ(follower->get_TargetViewFrame(target.put()), S_OK);
        EXPECT_EQ(static_cast<bool>(target), c.target != nullptr);
        if (target) {
            // Compared by graphic, since the getter hands out a new wrapper.
            EXPECT_EQ(GraphicOf(target.get()), page.Find(c.target));
        }
        // The follower hears only its target: the old frame's changes no longer reach it.
        told.clear();
        // Only the first frame is changed. A follower still bound to it passes that on as one
        // change of its own; with "Other" or no target it must hear nothing, which shows that the
        // old subscription was ended.
        view.SetViewScale(4000);
        EXPECT_EQ(told.count(ntGraphicChanged), c.target && std::string(c.target) == "View" ? 1 : 0);
    }
    // Other kinds neither have nor take a target.
    Page page;
    Ptr<IPlotGraphic> text = page.Wrap("Text");
    // Accepted with S_OK and ignored, in line with the other setters on kinds they do not fit.
    EXPECT_EQ(text->put_TargetViewFrame(BStr(u"View").get()), S_OK);
    Ptr<IPlotGraphic> none;
    EXPECT_EQ(text->get_TargetViewFrame(none.put()), S_OK);
    EXPECT_FALSE(none);
}

// A wrapper follows its graphic's notifier from its making until the graphic goes or the
// wrapper does, whichever is first; an emptied wrapper stays usable.
TEST(PlotGraphic, AWrapperLetsGoWhenItsGraphicGoes) {
    Page page;
    clsGraphic* text = page.Find("Text");
    // A baseline instead of an assumed zero, so the test does not depend on what else listens to a
    // graphic inside a template.
    const std::int32_t alone = text->GetNotifier().GetHandlerCount();
    {
        Ptr<IPlotGraphic> a = page.Wrap("Text"), b = page.Wrap("Text");
        EXPECT_EQ(text->GetNotifier().GetHandlerCount(), alone + 2);
    }
    EXPECT_EQ(text->GetNotifier().GetHandlerCount(), alone) << "released wrappers leave the notifier";

    // The deletion notice alone empties it, whether or not the graphic then goes.
    clsRectGraphic kept(Rectangle(0, 0, 5, 5), "Kept");
    // WrapGraphic leaves ownership where it was: this graphic lives on the stack, and the wrapper
    // must not free it. It is declared after the graphic and so is released before it.
    Ptr<IPlotGraphic> told = Ptr<IPlotGraphic>::adopt(WrapGraphic(&kept));
    kept.NotifyDeleting();
    // The wrapper was the only listener, and it unsubscribes while handling the notice.
    EXPECT_EQ(kept.GetNotifier().GetHandlerCount(), 0);
    EXPECT_EQ(String(*told, &IPlotGraphic::get_Name), "");
    // The link was cut by the notice although the graphic is still alive, so the new name goes
    // nowhere and the graphic remains "Kept", with S_OK all the same.
    EXPECT_EQ(told->put_Name(BStr(u"Again").get()), S_OK);
    EXPECT_EQ(kept.GetName(), "Kept");

    // Deleted by the template, freed with the template's list, freed outright: each wrapper
    // reads as empty afterwards and goes without touching its graphic.
    Ptr<IPlotGraphic> deleted = page.Wrap("Text"), closed = page.Wrap("Rect");
    // Never added to a template, so the test itself deletes it further down.
    auto* loose = new clsRectGraphic(Rectangle(0, 0, 5, 5), "Loose");
    Ptr<IPlotGraphic> freed = Ptr<IPlotGraphic>::adopt(WrapGraphic(loose));
    ASSERT_TRUE(page.tpl->DeleteGraphic("Text"));
    delete loose;  // without the deletion notice: the weak link answers
    // Frees the template's remaining graphics, among them the rectangle that "closed" wraps.
    ASSERT_TRUE(page.tpl->Close());
    for (IPlotGraphic* g : {deleted.get(), closed.get(), freed.get()}) {
        EXPECT_EQ(Number<std::int32_t>(*g, &IPlotGraphic::get_ClassID), "0");
        // Writing is tried as well as reading: a wrapper that kept a stale pointer would write
        // into freed memory here.
        EXPECT_EQ(g->put_LineColour(1), S_OK);
        EXPECT_EQ(GraphicOf(g), nullptr);
    }
}

TEST(PlotGraphic, DuplicateIsACopyOutsideTheTemplateUntilAdded) {
    Page page;
    auto& bar = page.As<clsScalebarGraphic>("Scalebar");
    // Gives the copy a target to inherit. A scale bar listens to its target, which is what the
    // handler counts at the end depend on.
    bar.SetTarget(&page.As<clsViewFrameGraphic>("View"));
    bar.SetUnits(unKm);
    Ptr<IPlotGraphic> copy;
    ASSERT_EQ(page.Wrap("Scalebar")->Duplicate(copy.put()), S_OK);
    ASSERT_TRUE(copy);
    // The cast shows that the copy has the same kind as its source and not just the shared base.
    auto* made = dynamic_cast<clsScalebarGraphic*>(GraphicOf(copy.get()));
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made, &bar);
    // Copying does not make the name unique; that happens when the copy is added.
    EXPECT_EQ(made->GetName(), "Scalebar");
    EXPECT_EQ(made->GetScalebarUnits(), unKm);
    EXPECT_EQ(made->GetTarget(), bar.GetTarget());
    // Until it is added, the copy belongs to its wrapper and no list of the template knows it.
    EXPECT_FALSE(page.tpl->GetGraphics()->Holds(made));

    // Added with a unique name it is the template's: the wrapper going leaves it there.
    EXPECT_EQ(page.tpl->AddGraphic(copy.get(), platform::com::VARIANT_TRUE), S_OK);
    // "Scalebar" is taken by the source, so the copy gets a number. The graphic is renamed in
    // place: made still points to the same object.
    EXPECT_EQ(made->GetName(), "Scalebar1");
    // Adding moved the ownership to the template, so dropping the wrapper must not free the
    // graphic, which the look-up below confirms.
    copy = nullptr;
    EXPECT_EQ(page.tpl->FindGraphic("Scalebar1"), made);

    // A copy never added is freed with its last wrapper, and leaves its target first.
    auto& view = page.As<clsViewFrameGraphic>("View");
    // Counted now because the copy added above already follows this frame; the checks are relative
    // to that state.
    const std::int32_t followers = view.GetNotifier().GetHandlerCount();
    Ptr<IPlotGraphic> loose;
    ASSERT_EQ(page.Wrap("Scalebar")->Duplicate(loose.put()), S_OK);
    EXPECT_EQ(view.GetNotifier().GetHandlerCount(), followers + 1);
    // A weak link turns null when its graphic is freed and does not keep it alive, so it can be
    // asked after the wrapper is gone.
    clsWeakLink<clsGraphic> link(GraphicOf(loose.get()));
    loose = nullptr;
    EXPECT_EQ(link.Get(), nullptr);
    // Back to the count from before: the freed copy removed its handler from the view frame, which
    // would otherwise call into a dead object.
    EXPECT_EQ(view.GetNotifier().GetHandlerCount(), followers);
}

// Walks from the enumerator's current place, not from the start, and leaves it at the end. A
// second call gives an empty result unless First is called in between.
std::vector<std::string> Names(IPlotGraphics& list) {
    std::vector<std::string> out;
    // The bound stops a walk that would never reach its end, so such a fault shows as a wrong list
    // and not as a hanging test.
    for (int guard = 0; guard < 100; ++guard) {
        Ptr<IPlotGraphic> next;
        EXPECT_EQ(list.Next(next.put()), S_OK);
        // The end is a null object together with S_OK; the result code alone never ends this loop.
        if (!next) break;
        out.push_back(String(*next, &IPlotGraphic::get_Name));
    }
    return out;
}

std::int32_t Count(IPlotGraphics& list) {
    // Starts at -1, so a count of 0 has really been written by the call.
    std::int32_t n = -1;
    EXPECT_EQ(list.get_Count(&n), S_OK);
    return n;
}

TEST(PlotGraphics, EnumeratesLiveListsAsTheyChange) {
    auto tpl = openTemplate();
    // Each new rectangle goes on top of the earlier ones, which makes the order from the top C, B,
    // A.
    for (const char* name : {"A", "B", "C"}) pagecomposer_testing::addRect(*tpl, name, 0, 0);
    Ptr<IPlotGraphics> graphics;
    ASSERT_EQ(tpl->get_Graphics(graphics.put()), S_OK);
    EXPECT_EQ(Count(*graphics), 3);
    Ptr<IPlotGraphic> first;
    ASSERT_EQ(graphics->Next(first.put()), S_OK);
    EXPECT_EQ(String(*first, &IPlotGraphic::get_Name), "C") << "from the top down";
    // The next one deleted and one added at the top: the walk goes on over what is there.
    ASSERT_TRUE(tpl->DeleteGraphic("B"));
    pagecomposer_testing::addRect(*tpl, "D", 0, 0);
    // The walk stood on C. B is gone and D was placed above C, behind the walk, so only A is left.
    // D appears after First, when the walk starts again from the top.
    EXPECT_EQ(Names(*graphics), std::vector<std::string>({"A"}));
    EXPECT_EQ(graphics->First(), S_OK);
    EXPECT_EQ(Names(*graphics), std::vector<std::string>({"D", "C", "A"}));

    // The selection in the order of selecting.
    tpl->Select(tpl->FindGraphic("A"), smAdd);
    tpl->Select(tpl->FindGraphic("D"), smAdd);
    Ptr<IPlotGraphics> selection;
    ASSERT_EQ(tpl->get_Selection(selection.put()), S_OK);
    // From the top down this would be D, A, so the result shows that the selection keeps an order
    // of its own.
    EXPECT_EQ(Names(*selection), std::vector<std::string>({"A", "D"}));
}

TEST(PlotGraphics, WithoutAListOrWithItsOwn) {
    // Both flags are tried, since an enumerator told to own its list must also cope with having
    // none to free.
    for (bool owns : {false, true}) {
        Ptr<IPlotGraphics> none = Ptr<IPlotGraphics>::adopt(MakePlotGraphics(nullptr, owns));
        ASSERT_TRUE(none);
        EXPECT_EQ(Count(*none), 0);
        EXPECT_EQ(none->First(), S_OK);
        EXPECT_TRUE(Names(*none).empty());
    }
    // An owned list goes with the enumerator (the sanitizer's leak check watches it); its
    // graphics stay the template's.
    auto tpl = openTemplate();
    pagecomposer_testing::addRect(*tpl, "A", 0, 0);
    pagecomposer_testing::addRect(*tpl, "B", 50, 0);
    // This list only refers to graphics the template owns; freeing it must not free them. Its
    // order is that of appending, A before B, the reverse of the template's order from the top.
    auto* list = new clsGraphicList();
    list->Append(tpl->FindGraphic("A"));
    list->Append(tpl->FindGraphic("B"));
    {
        // True hands the list over: the enumerator deletes it, and the test must not.
        Ptr<IPlotGraphics> owned = Ptr<IPlotGraphics>::adopt(MakePlotGraphics(list, true));
        EXPECT_EQ(Count(*owned), 2);
        EXPECT_EQ(Names(*owned), std::vector<std::string>({"A", "B"}));
        EXPECT_TRUE(Names(*owned).empty()) << "none after the last";
    }
    // Read after the enumerator and its list are gone: both graphics are still in the template, in
    // their old order.
    EXPECT_EQ(pagecomposer_testing::drawOrder(*tpl), std::vector<std::string>({"B", "A"}));
}

}  // namespace
