// Shared by the tests of the MapDocument tap members: taps pushed through the face in
// interface units, the features the document tells of adding, and a document with a memory
// world behind its face.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/automation/OABASE.h"
#include "core/automation/OADOC.h"
#include "core/automation/OAEVENT.h"
#include "core/automation/OAPOINT.h"
#include "core/document/COREDOC.h"
#include "core/objects/tests/memory_world.h"
#include "core/view/COREAPP.h"
#include "platform/com/late.h"
#include "platform/com/object.h"

namespace tapmembers {

namespace com = platform::com;

// A point in interface units (millimetres at the initial factor).
struct XY {
    double x, y;
};

// An optional argument left out.
inline com::VARIANT Omitted() {
    com::VARIANT v;
    com::VariantInit(&v);
    v.vt = com::VT_ERROR;
    v.scode = com::DISP_E_PARAMNOTFOUND;
    return v;
}

// The document's features as it tells of their coming in.
struct AddedFeatures {
    explicit AddedFeatures(clsCoreDoc& doc) : m_Doc(doc) { doc.AddHandler(this, &AddedFeatures::Heard); }
    ~AddedFeatures() { m_Doc.RemoveHandler(this); }
    static void Heard(std::int32_t code, void* parameter, void*, void* context, bool*) {
        if (code == NOTIFY_FEATURE_ADDED && parameter)
            static_cast<AddedFeatures*>(context)->features.push_back(static_cast<clsFeatureAdded*>(parameter)->feature);
    }
    clsCoreDoc& m_Doc;
    std::vector<clsDrawnObject*> features;
};

// A feature's vertices in interface units.
inline std::vector<std::pair<double, double>> VerticesOf(const clsDrawnObject* f) {
    std::vector<std::pair<double, double>> out;
    for (std::int32_t i = 0; i < f->GetCount(); ++i) {
        clsDPoint p;
        f->GetPoint(i, &p);
        out.emplace_back(p.x / GetUnitFactor(), p.y / GetUnitFactor());
    }
    return out;
}

// Taps pushed through a MapDocument, without a tap size.
inline void TapOn(IMapDocument& on, const std::vector<XY>& points) {
    for (const XY& p : points) {
        std::int32_t pushed = 1;
        ASSERT_EQ(on.TapAt(p.x, p.y, UNASSIGNED_DOUBLE, Omitted(), &pushed), S_OK);
        ASSERT_EQ(pushed, 0);
    }
}

// The name of the document's newest undo step, read late-bound.
inline std::string UndoTextOf(IMapDocument& face) {
    IUndoManager* undo = nullptr;
    EXPECT_EQ(face.get_Undo(&undo), S_OK);
    const com::Late late(com::Ptr<com::IDispatch>::adopt(undo));
    const com::Variant text = late.get("Text");
    return text.vt == com::VT_BSTR ? com::bstr_to_utf8(text.bstrVal) : std::string();
}

// Taps pushed through the face of a document that gives new features the memory world's
// default area.
class TapMembers : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(GetUnitFactor(), 1000.0);
        face = com::Ptr<IMapDocument>::adopt(NewMapDocument(&doc));
        ASSERT_TRUE(face);
    }
    void Tap(const std::vector<XY>& points) { TapOn(*face, points); }
    std::int32_t Count() {
        std::int32_t n = -1;
        face->get_TapCount(&n);
        return n;
    }

    clsCoreDoc doc;
    memworld::MemoryWorld world{doc};
    AddedFeatures added{doc};
    com::Ptr<IMapDocument> face;
};

// Makes the document the application's current one for a scope.
struct CurrentScope {
    explicit CurrentScope(clsCoreDoc* doc) : previous(GetCoreApp()->SetDoc(doc)) {}
    ~CurrentScope() { GetCoreApp()->SetDoc(previous); }
    CurrentScope(const CurrentScope&) = delete;
    CurrentScope& operator=(const CurrentScope&) = delete;
    clsCoreDoc* previous;
};

}  // namespace tapmembers
