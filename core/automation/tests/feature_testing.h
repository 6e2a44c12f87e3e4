// The feature tests' shared pieces: a drawn object's faces as a script holds them, and the
// document's operation brackets as they are heard.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/automation/OAFTR.h"
#include "core/document/COREDOC.h"
#include "core/objects/DRAWNOBJ.h"
#include "platform/com/late.h"
#include "platform/com/object.h"

namespace featuretest {

// The face a script gets for the object: its wrapper's IDispatch.
inline platform::com::Late FaceOf(clsDrawnObject* object) {
    void* out = nullptr;
    EXPECT_EQ(object->GetInterface(platform::com::IID_IDispatch, &out), platform::com::S_OK);
    return platform::com::Late(
        platform::com::Ptr<platform::com::IDispatch>::adopt(static_cast<platform::com::IDispatch*>(out)));
}

// The object's feature face, whichever wrapper its class gives, late-bound.
inline platform::com::Late FeatureFace(clsDrawnObject* object) {
    void* out = nullptr;
    EXPECT_EQ(object->GetInterface(IID_IMapFeature, &out), platform::com::S_OK);
    return platform::com::Late(platform::com::Ptr<platform::com::IDispatch>::adopt(static_cast<IMapFeature*>(out)));
}

// What the document tells of its operations, in order: "begin N" / "end N" with the
// outermost operation's code.
class OperationLog {
public:
    explicit OperationLog(clsCoreDoc& doc) : m_Doc(doc) { doc.AddHandler(this, &Heard); }
    ~OperationLog() { m_Doc.RemoveHandler(this); }
    OperationLog(const OperationLog&) = delete;
    OperationLog& operator=(const OperationLog&) = delete;
    std::vector<std::string> events;

private:
    static void Heard(std::int32_t code, void* parameter, void*, void* context, bool*) {
        auto* self = static_cast<OperationLog*>(context);
        const std::int32_t op = parameter ? *static_cast<std::int32_t*>(parameter) : -1;
        if (code == NOTIFY_OPERATION_BEGUN) self->events.push_back("begin " + std::to_string(op));
        if (code == NOTIFY_OPERATION_ENDED) self->events.push_back("end " + std::to_string(op));
    }
    clsCoreDoc& m_Doc;
};

}  // namespace featuretest
