// What the automation tests read out of the collections the document hands out, and how they
// try objects a script keeps past their document: every member a face describes called on
// objects of its own, in a hosted control's document that is alive, has lost a feature, or
// has gone with the control.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/automation/OABASE.h"
#include "core/automation/OADOC.h"
#include "core/automation/OAEVENT.h"
#include "core/document/COREDOC.h"
#include "core/objects/POLYLINE.h"
#include "core/view/tests/ocx_testing.h"
#include "platform/com/late.h"
#include "platform/com/typelib.h"
#include "platform/com/variant.h"

namespace collectionstest {

// The values of an Integers collection from its first, in order; nullopt for none.
inline std::optional<std::vector<std::int32_t>> ValuesOf(IIntegers* values) {
    if (!values) return std::nullopt;
    std::vector<std::int32_t> out;
    std::int32_t count = -1;
    EXPECT_EQ(values->get_Count(&count), S_OK);
    EXPECT_EQ(values->First(), S_OK);
    for (std::int32_t i = 0; i < count; ++i) {
        std::int32_t value = 0;
        values->Next(&value);
        out.push_back(value);
    }
    return out;
}

// ---- Objects kept past their document ----

// Where a kept object is tried: its document alive; after a feature it lists was destroyed;
// once the control (its view and document) was released; the destruction, then the release.
enum class KeptState { Alive, FeatureDestroyed, DocumentGone, DestroyedThenGone };

inline const KeptState kKeptStates[] = {KeptState::Alive, KeptState::FeatureDestroyed, KeptState::DocumentGone,
                                        KeptState::DestroyedThenGone};

inline std::string KeptStateName(const ::testing::TestParamInfo<KeptState>& info) {
    switch (info.param) {
        case KeptState::Alive: return "Alive";
        case KeptState::FeatureDestroyed: return "FeatureDestroyed";
        case KeptState::DocumentGone: return "DocumentGone";
        case KeptState::DestroyedThenGone: return "DestroyedThenGone";
    }
    return "Unknown";
}

inline bool DocumentGoes(KeptState state) {
    return state == KeptState::DocumentGone || state == KeptState::DestroyedThenGone;
}

// A member ("Name", "Name put" for a put) and what it answered.
struct MemberAnswer {
    std::string member;
    HRESULT answer;
};

// Arguments by parameter name, each for the parameters of its own type (any, for a VARIANT
// parameter); another parameter gets a value of its type.
using MemberArguments = std::map<std::string, platform::com::Variant>;

// Every member the type library describes for a face, each called late-bound on an object of
// its own, all made together before the test changes anything, so that no member sees what
// another one changed. By-reference parameters get cells of their own; optional ones are
// left out.
class EveryMember {
public:
    EveryMember(const IID& face, const std::function<platform::com::Variant()>& make)
        : m_pFace(FindOrbelCoreInterface(face)) {
        EXPECT_NE(m_pFace, nullptr);
        if (!m_pFace) return;
        for (std::size_t i = 0; i < m_pFace->members.size(); ++i) {
            m_Objects.push_back(make());
            EXPECT_TRUE(m_Objects.back().vt == platform::com::VT_DISPATCH && m_Objects.back().pdispVal)
                << "no object to call";
        }
    }

    std::vector<MemberAnswer> Call(const MemberArguments& given) const {
        namespace com = platform::com;
        std::vector<MemberAnswer> out;
        if (!m_pFace) return out;
        for (std::size_t i = 0; i < m_pFace->members.size(); ++i) {
            const com::FuncDesc& f = m_pFace->members[i];
            const bool put = f.kind == com::INVOKE_PROPERTYPUT;
            std::deque<com::Variant> cells;  // what by-reference arguments point into
            std::vector<com::Variant> args;
            for (const com::ParamDesc& p : f.params) {
                if (p.flags & (com::PARAM_RETVAL | com::PARAM_OPTIONAL)) continue;
                auto named = given.find(p.name);
                const bool fits = named != given.end() && (p.vt == com::VT_VARIANT || named->second.vt == p.vt);
                com::Variant value = fits ? named->second : ValueOf(p.vt);
                if (p.flags & com::PARAM_BYREF) {
                    cells.push_back(value);
                    value = RefTo(cells.back());
                }
                args.push_back(value);
            }
            const com::Late object(m_Objects[i]);
            const HRESULT hr = com::failure_of([&] {
                if (put) {
                    const com::Variant value = args.back();
                    args.pop_back();
                    object.invoke(object.id_of(f.name), com::DISPATCH_PROPERTYPUT, args, &value);
                } else {
                    object.invoke(object.id_of(f.name), f.kind, args, nullptr);
                }
            });
            out.push_back({std::string(f.name) + (put ? " put" : ""), hr});
        }
        return out;
    }

private:
    static platform::com::Variant ValueOf(platform::com::VARTYPE vt) {
        namespace com = platform::com;
        switch (vt) {
            case com::VT_I2: return com::Variant(std::int16_t{0});
            case com::VT_I4: return com::Variant(std::int32_t{0});
            case com::VT_R8: return com::Variant(0.0);
            case com::VT_BOOL: return com::Variant(false);
            case com::VT_BSTR: return com::Variant(std::u16string_view(u""));
            case com::VT_DISPATCH: {
                com::Variant none;
                none.vt = com::VT_DISPATCH;
                none.pdispVal = nullptr;
                return none;
            }
            default: return com::Variant();
        }
    }
    // A by-reference argument over the cell: its own type by reference, a VARIANT for empty.
    static platform::com::Variant RefTo(platform::com::Variant& cell) {
        namespace com = platform::com;
        com::Variant ref;
        switch (cell.vt) {
            case com::VT_I4: ref.vt = com::VT_BYREF | com::VT_I4, ref.plVal = &cell.lVal; break;
            case com::VT_R8: ref.vt = com::VT_BYREF | com::VT_R8, ref.pdblVal = &cell.dblVal; break;
            default: ref.vt = com::VT_BYREF | com::VT_VARIANT, ref.pvarVal = &cell; break;
        }
        return ref;
    }

    const platform::com::InterfaceDesc* m_pFace = nullptr;
    std::vector<platform::com::Variant> m_Objects;
};

// What a kept object answers once what it stands for is gone: "Invalid object" from every
// member but those named; an object over the destroyed feature itself (rather than a list of
// it) is gone with the feature.
struct WhenGone {
    std::map<std::string, HRESULT> otherwise;
    bool withTheFeature = false;
};

// Every member of the face (and its put) answering the same.
inline std::map<std::string, HRESULT> EveryMemberAnswering(const IID& face, HRESULT answer) {
    std::map<std::string, HRESULT> out;
    if (const platform::com::InterfaceDesc* desc = FindOrbelCoreInterface(face))
        for (const platform::com::FuncDesc& member : desc->members) {
            out[member.name] = answer;
            out[std::string(member.name) + " put"] = answer;
        }
    return out;
}

// What the state allows: while the object's engine objects are there no member finds them
// missing; once they are gone every member answers as WhenGone says.
inline void ExpectAnswers(KeptState state, const std::vector<MemberAnswer>& answers, const WhenGone& gone = {}) {
    EXPECT_FALSE(answers.empty());
    const bool isGone = DocumentGoes(state) || (gone.withTheFeature && state == KeptState::FeatureDestroyed);
    for (const MemberAnswer& a : answers) {
        if (!isGone) {
            EXPECT_NE(a.answer, E_INVALID_OBJECT) << a.member;
            continue;
        }
        auto other = gone.otherwise.find(a.member);
        EXPECT_EQ(a.answer, other == gone.otherwise.end() ? E_INVALID_OBJECT : other->second) << a.member;
    }
}

// A hosted control whose document holds three lines 100 mm long, 20 mm apart (interface units
// are millimetres), and the MapDocument the control's view hands out. Enter puts it in a
// state: a feature destroyed (the first line, which kept objects still list), the control
// released with its view and document, or both.
class KeptObjectsTest : public ocxtest::MillimetreControl, public ::testing::WithParamInterface<KeptState> {
protected:
    void SetUp() override {
        MillimetreControl::SetUp();
        for (int i = 0; i < 3; ++i) lines.push_back(AddLine({P(10, 10 + 20 * i), P(110, 10 + 20 * i)}));
        destroyed = lines[0];
        IMapView* mapView = nullptr;
        ASSERT_EQ(control->get_View(&mapView), S_OK);
        const auto viewFace = platform::com::Ptr<IMapView>::adopt(mapView);
        IMapDocument* face = nullptr;
        ASSERT_EQ(viewFace->get_Document(&face), S_OK);
        document = platform::com::Late(platform::com::Ptr<IDispatch>::adopt(face));
        m_Document.Reset(doc);
    }
    void TearDown() override {
        document = platform::com::Late();
        MillimetreControl::TearDown();
    }

    void Enter(KeptState state) {
        if (state == KeptState::FeatureDestroyed || state == KeptState::DestroyedThenGone)
        {
            document.call("DestroyFeature", {platform::com::Variant(destroyed->GetAreaID()),
                                             platform::com::Variant(destroyed->GetID())});
            // What waits to be disposed of goes as after the next painting.
            doc->FlushPendingFeatures();
        }
        if (DocumentGoes(state)) {
            world.reset();
            container.reset();
            ReleaseControl();
            viewtest::Drain();
            ASSERT_EQ(m_Document.Get(), nullptr) << "the document went with the control";
            view = nullptr;
            doc = nullptr;
            lines.clear();
        }
    }
    // A line's key (area ID, ID) as arguments.
    std::pair<platform::com::Variant, platform::com::Variant> Key(std::size_t line) const {
        return {platform::com::Variant(lines[line]->GetAreaID()), platform::com::Variant(lines[line]->GetID())};
    }
    // The line's feature face, as a script holds it.
    platform::com::Variant FaceOfLine(std::size_t line) const {
        platform::com::Variant out;
        void* face = nullptr;
        EXPECT_EQ(lines[line]->GetInterface(platform::com::IID_IDispatch, &face), S_OK);
        out.vt = platform::com::VT_DISPATCH;
        out.pdispVal = static_cast<IDispatch*>(face);
        return out;
    }
    // What FeaturesIntersecting hands out over the three lines.
    platform::com::Variant AllLines() const {
        return document.call("FeaturesIntersecting", {platform::com::Variant(0.0), platform::com::Variant(0.0),
                                                      platform::com::Variant(1e6), platform::com::Variant(1e6),
                                                      platform::com::Variant(VIEW_SET)});
    }
    // The arguments of a feature collection's members: the first line's key and start, the
    // second line's face, the view's property set, and another collection for SelectFrom.
    MemberArguments CollectionArguments() const {
        namespace com = platform::com;
        const auto [area, id] = Key(0);
        return {{"AID", area},
                {"FID", id},
                {"AreaID", area},
                {"Index", com::Variant(std::int32_t{0})},
                {"ClassID", com::Variant(std::int32_t{0})},
                {"X", com::Variant(10.0)},
                {"Y", com::Variant(10.0)},
                {"tol", com::Variant(5.0)},
                {"pst", com::Variant(VIEW_SET)},
                {"Feature", FaceOfLine(1)},
                {"mapObj", FaceOfLine(1)},
                {"mapFtr", FaceOfLine(1)},
                {"newVal", FaceOfLine(1)},
                {"mapFtrs", AllLines()}};
    }
    // Every member of the face, each on an object the maker hands out, with the arguments
    // given (read before the state is entered), in the test's state.
    void TryEveryMember(const IID& face, const std::function<platform::com::Variant()>& make,
                        const MemberArguments& args, const WhenGone& gone = {}) {
        const EveryMember members(face, make);
        Enter(GetParam());
        ExpectAnswers(GetParam(), members.Call(args), gone);
    }

    platform::com::Late document;
    std::vector<clsPolyline*> lines;  // none once the document is gone
    clsDrawnObject* destroyed = nullptr;  // what Enter destroys: the first line unless changed

private:
    clsWeakLink<clsCoreDoc> m_Document;
};

}  // namespace collectionstest
