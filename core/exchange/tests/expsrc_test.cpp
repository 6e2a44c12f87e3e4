/*
 * Runs exports through a registered filter module and checks what the source gives the filter, its
 * listeners and the caller. The first three tests register the module, write a feature-ID list,
 * call RunExport and read the module's log, with the listener's percents where one is added. The
 * last two skip the filter and call the interfaces a filter would use. The log is a global inside
 * the module, so ExportModule must be constructed before ExportLog is read, and its constructor
 * clears what an earlier test left.
 */
#include "core/exchange/EXPSRC.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/exchange/IMPSINK.h"
#include "core/exchange/NOTICES.h"
#include "core/exchange/tests/export_module_testing.h"
#include "core/exchange/tests/export_testing.h"
#include "core/exchange/tests/exptest_module.h"
#include "core/objects/AREA.h"
#include "core/storage/IDPOOL.h"
#include "core/storage/RECORDSET.h"
#include "core/storage/tests/storage_testing.h"
#include "platform/dao/dao.h"
#include "platform/dao/faces.h"
#include "platform/testing/testing.h"

namespace {

using exporttest::ExportDocument;
using exporttest::ExportLog;
using exporttest::ExportModule;
using exporttest::WriteFID;

// What a listener of the source saw.
struct Listener {
    std::vector<std::int16_t> percents;
    // While this is false a table request goes unanswered, and OpenRecordset then gives E_FAIL and
    // a null recordset.
    bool opensTable = false;
    // The table is answered as a host answers it: borrowed from its recordset face.
    bool answersFace = false;
    // The context is the Listener given to AddHandler. The code decides what the parameter points
    // to: a 16-bit percent or a clsTableRequest.
    static void Callback(std::int32_t code, void* parameter, void*, void* context, bool*) {
        auto* self = static_cast<Listener*>(context);
        if (code == IMPORT_NOTIFY_PROGRESS) self->percents.push_back(*static_cast<std::int16_t*>(parameter));
        if (code == IMPORT_NOTIFY_OPEN_TABLE && self->opensTable) {
            auto* request = static_cast<clsTableRequest*>(parameter);
            exporttest::OpenRequestedTable(request);
            if (self->answersFace) {
                // The face takes over the raw pointer that OpenRequestedTable released. The
                // request then holds a borrowed pointer, and detach moves the face's reference
                // into keeper so that it is not dropped at the end of this block.
                auto face = platform::dao::RecordsetObject::make(std::unique_ptr<platform::dao::Recordset>(request->recordset));
                request->recordset = platform::dao::recordsetBehind(face.get());
                request->keeper = face.detach();
            }
        }
    }
};

}  // namespace

TEST(ExportSource, FeaturesArePulledCountingFoundOnesAndMissingOnesAreReported) {
    ExportDocument d;
    ExportModule module;
    d.Area(1, 0, 0, 100);
    // ID 12 is in the list below but is not made here, so it is the one reported missing.
    for (std::int32_t id : {11, 13, 14}) d.Add(exporttest::NewPolyline(id, {{1, 1}, {2, 2}}), 1);
    clsFeatureIDFile list(WriteFID({{1, 11, 12, 13, 14}}));
    clsNamedValueArray options;
    clsNamedValue option;
    option.SetName("EXPORTHEIGHTS", NAMEDVALUE_NAME);
    options.SetValue(option);

    stgtest::QuietReports quiet;
    Listener listener;
    clsExportSource source(&d.doc);
    source.AddHandler(&listener, &Listener::Callback);
    // The upper-case extension must still select the filter registered for *.xpt. The 4 is the
    // total that the percents are worked out from.
    EXPECT_EQ(source.RunExport(exporttest::ExportDocument::PathIn("out.XPT").string().c_str(), &list, 4, 0, &options), 0);
    source.RemoveHandler(&listener);

    const exptest::Log& log = ExportLog();
    EXPECT_EQ(log.exports, 1);
    EXPECT_EQ(log.lastCount, 4);
    EXPECT_EQ(log.features, 3);
    EXPECT_EQ(log.options, (std::vector<std::string>{"EXPORTHEIGHTS"}));
    // Only found features move the progress: 1, 2 and 3 of 4 give 25, 50 and 75, so with one ID
    // missing it stops short of 100.
    EXPECT_EQ(listener.percents, (std::vector<std::int16_t>{25, 50, 75}));
    EXPECT_EQ(stgtest::Messages(quiet), (std::vector<std::string>{"Feature Not Found during export"}));
    // No listener opened the table.
    EXPECT_EQ(log.openRecordset, E_FAIL);
}

TEST(ExportSource, TimeFilterSkipsFeaturesNotNewerButCountsThem) {
    ExportDocument d;
    ExportModule module;
    d.Area(1, 0, 0, 100);
    const std::uint32_t stamps[] = {100, 200, 300};
    for (std::int32_t i = 0; i < 3; ++i) {
        clsPolyline* line = d.Add(exporttest::NewPolyline(21 + i, {{1, 1}, {2, 2}}), 1);
        line->SetTimestamp(clsTimestamp(stamps[i]));
    }
    clsFeatureIDFile list(WriteFID({{1, 21, 22, 23}}));
    Listener listener;
    clsExportSource source(&d.doc);
    source.AddHandler(&listener, &Listener::Callback);
    // With 200 as the limit, the features stamped 100 and 200 are skipped, the equal one included,
    // and only 300 reaches the filter.
    EXPECT_EQ(source.RunExport(exporttest::ExportDocument::PathIn("out.xpt").string().c_str(), &list, 3, 200, nullptr), 0);
    source.RemoveHandler(&listener);
    EXPECT_EQ(ExportLog().features, 1);
    // Skipped features count here, unlike missing ones: 1, 2 and 3 of 3 give 33, 66 and 100, with
    // the fraction cut off.
    EXPECT_EQ(listener.percents, (std::vector<std::int16_t>{33, 66, 100}));
}

TEST(ExportSource, FilesNoFilterListsAndFailingFiltersGiveMinusOne) {
    ExportDocument d;
    ExportModule module;
    clsFeatureIDFile list(WriteFID({}));
    clsExportSource source(&d.doc);
    // The module registers *.xpt alone, so .dxf finds no filter and the -1 comes without a call to
    // Export.
    EXPECT_EQ(source.RunExport(exporttest::ExportDocument::PathIn("out.dxf").string().c_str(), &list, 0, 0, nullptr), -1);
    EXPECT_EQ(ExportLog().exports, 0);
    // The filter reads this switch at the end of its next Export. That call is still counted,
    // which tells this -1 from the one above.
    ExportLog().answer = E_FAIL;
    EXPECT_EQ(source.RunExport(exporttest::ExportDocument::PathIn("out.xpt").string().c_str(), &list, 0, 0, nullptr), -1);
    EXPECT_EQ(ExportLog().exports, 1);
    ExportLog().answer = S_OK;
}

TEST(ExportSource, AreasProgressAndMessages) {
    ExportDocument d;
    d.Area(1, 0, 0, 100);
    stgtest::QuietReports quiet;
    Listener listener;
    clsExportSource source(&d.doc);
    source.AddHandler(&listener, &Listener::Callback);
    IMapExportSource* features = nullptr;
    ASSERT_EQ(source.QueryInterface(IID_IMapExportSource, reinterpret_cast<void**>(&features)), S_OK);
    // Starting from a non-null value shows that the failing GetArea sets the pointer to null
    // itself.
    void* area = reinterpret_cast<void*>(1);
    EXPECT_EQ(features->GetArea(0x7fffffff, &area), E_INVALIDARG);
    EXPECT_EQ(features->GetArea(99, &area), E_FAIL);
    EXPECT_EQ(area, nullptr);
    ASSERT_EQ(features->GetArea(1, &area), S_OK);
    std::int32_t id = 0;
    static_cast<IMapTransferArea*>(area)->GetAreaID(&id);
    EXPECT_EQ(id, 1);
    // GetArea gave the caller a reference of its own, so it is released here.
    static_cast<IMapTransferArea*>(area)->Release();
    features->Release();

    IMapImportStatus* status = nullptr;
    ASSERT_EQ(source.QueryInterface(IID_IMapImportStatus, reinterpret_cast<void**>(&status)), S_OK);
    // The shared last value starts at 0: a first 0 sends nothing; 150 goes as 100, once.
    for (std::int16_t percent : {0, 150, 100, 40}) EXPECT_EQ(status->SetProgress(percent), S_OK);
    EXPECT_EQ(listener.percents, (std::vector<std::int16_t>{100, 40}));
    EXPECT_EQ(status->ShowStatus(nullptr), E_INVALIDARG);
    EXPECT_EQ(status->ShowStatus("100%s done"), S_OK);
    EXPECT_EQ(status->ReportMessage(nullptr, 0), E_INVALIDARG);
    // Three calls leave two messages: "careful %d" for level 0 and a single "broken" for levels 1
    // and 2. The % sign comes back unchanged, so the text is not used as a format.
    for (std::int32_t level : {0, 1, 2}) EXPECT_EQ(status->ReportMessage(level == 0 ? "careful %d" : "broken", level), S_OK);
    EXPECT_EQ(stgtest::Messages(quiet), (std::vector<std::string>{"careful %d", "broken"}));
    status->SetProgress(0);  // leaves the shared value as it started
    status->Release();
    source.RemoveHandler(&listener);
}

TEST(TransferObjects, OpenRecordsetGivesTheTableAListenerOpened) {
    ExportDocument d;
    clsExportSource source(&d.doc);
    clsImportSink sink;
    struct Case {
        const char* name;
        IUnknown* object;
        std::function<void(void*, NotifyCallback)> add;
        std::function<void(void*)> remove;
    };
    // Both objects go through the same steps. The handler calls are wrapped in functions because
    // IUnknown does not offer them.
    const Case cases[] = {
        {"source", &source, [&](void* c, NotifyCallback f) { source.AddHandler(c, f); }, [&](void* c) { source.RemoveHandler(c); }},
        {"sink", &sink, [&](void* c, NotifyCallback f) { sink.AddHandler(c, f); }, [&](void* c) { sink.RemoveHandler(c); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IMapRecordsetSource* tables = nullptr;
        ASSERT_EQ(c.object->QueryInterface(IID_IMapRecordsetSource, reinterpret_cast<void**>(&tables)), S_OK);
        Listener listener;
        c.add(&listener, &Listener::Callback);
        IUnknown* recordset = reinterpret_cast<IUnknown*>(1);
        EXPECT_EQ(tables->OpenRecordset("PARCELS", &recordset), E_FAIL);
        EXPECT_EQ(recordset, nullptr);
        listener.opensTable = true;
        ASSERT_EQ(tables->OpenRecordset("PARCELS", &recordset), S_OK);
        IMapRecordset* access = nullptr;
        EXPECT_EQ(recordset->QueryInterface(IID_IMapRecordset, reinterpret_cast<void**>(&access)), S_OK);
        if (access) access->Release();
        recordset->Release();
        listener.answersFace = true;
        ASSERT_EQ(tables->OpenRecordset("PARCELS", &recordset), S_OK);
        access = nullptr;
        EXPECT_EQ(recordset->QueryInterface(IID_IMapRecordset, reinterpret_cast<void**>(&access)), S_OK);
        // Once this reference is gone, access is the only one the test still holds on the
        // recordset.
        recordset->Release();
        if (access) {
            // The face's recordset, read after the listener let its face go.
            std::int16_t eof = 0;
            EXPECT_EQ(access->GetEOF(&eof), S_OK);
            // The table was created without rows, so its recordset is at the end from the start.
            EXPECT_EQ(eof, 1);
            access->Release();
        }
        // The listener lives for one pass of the loop while the source and sink outlive it, so it
        // must be removed before the pass ends.
        c.remove(&listener);
        tables->Release();
    }
}
