// The NTF writer: the features of a document as an NTF transfer file (version 2.00, level 2,
// variable form): the volume and database headers, the attribute description and the layer
// table, a section header per area, point, line and name records for symbols, polylines and
// texts, and the volume termination. Layer names and codes come from the listeners
// (EXPORT_NOTIFY_ROWS for "LAYERS").
//
// The error flag, the buffer each record line is built in and the last area noticed are
// shared by every NTF writer of the process: one export runs at a time. Once a write fails
// every later record is dropped and every operation answers false, until a writer is built
// or opened again.
#pragma once

#include <cstdint>
#include <memory>

#include "core/export.h"
#include "orbel/NOTIFY.h"
#include "platform/sys/file.h"

class clsArea;
class clsCoreDoc;
class clsDrawnObject;

class ORBEL_API clsNTFWriter {
public:
    static constexpr std::int32_t ALL_AREAS = 0x7fffffff;
    static constexpr std::uint32_t BUFFER_SIZE = 32768;

    // With heights, points that have one and three-dimensional lines get three-dimensional
    // geometry. The scale takes internal units to file units (the document passes 1/1000:
    // millimetres).
    clsNTFWriter(bool heights, double scale);
    virtual ~clsNTFWriter();
    clsNTFWriter(const clsNTFWriter&) = delete;
    clsNTFWriter& operator=(const clsNTFWriter&) = delete;

    bool Open(const char* path, unsigned flags = platform::sys::File::modeCreate | platform::sys::File::modeWrite);
    // The whole file for one area, or for every feature (ALL_AREAS). False when the area is
    // missing (nothing written) or a write failed.
    bool WriteArea(clsCoreDoc* doc, std::int32_t areaID);
    // Step by step: the file header; a section header whenever the area changes; each
    // feature; the end. Each is true while no write failed.
    bool BeginFeatures(clsCoreDoc* doc, std::int32_t total);
    bool BeginArea(clsCoreDoc* doc, clsArea* area);
    // Symbols, polylines, texts and annotations; any other kind is counted and left out.
    bool WriteFeature(clsDrawnObject* feature);
    // The volume termination, then the section dates patched in with the newest feature's.
    bool Finish();
    void Close();

    void AddHandler(void* listener, NotifyCallback callback);
    void RemoveHandler(void* listener);
    bool Notify(std::int32_t code, void* parameter);
    // Does nothing.
    virtual void OnNotify(std::int32_t code, void* parameter, void* sender, bool* stop);

private:
    struct State;
    std::unique_ptr<State> m_pState;
};
