// The DXF writer: map features as a release 12 DXF file (HEADER, TABLES with the line types
// and the layers, BLOCKS with the document's shapes and one anonymous block per feature that
// carries attributes, ENTITIES). BLOCKS and ENTITIES are collected in two temporary files
// and joined to the output at the end, so that the header can carry the bounds of what was
// written. Layer and attribute rows come from the listeners (EXPORT_NOTIFY_ROWS).
//
// One error flag is shared by every DXF writer of the process: the first failed write sets
// it, after which no writer writes a line until a writer is built or opened again. One
// export runs at a time.
#pragma once

#include <cstdint>
#include <memory>

#include "core/export.h"
#include "orbel/NOTIFY.h"
#include "platform/sys/file.h"

class clsCoreDoc;
class clsDrawnObject;
class clsShapeDictionary;

class ORBEL_API clsDXFWriter {
public:
    static constexpr std::int32_t ALL_AREAS = 0x7fffffff;
    static constexpr std::uint32_t BUFFER_SIZE = 32768;

    // The document's exports pass upper-case names, scale 1e-6 (map units to metres) and 3
    // decimals. The scale multiplies every coordinate, radius and height written; decimals
    // are the digits after the point of coordinates, radii and arc angles.
    clsDXFWriter(bool writeZ, bool upperCaseNames, bool writeHandles, double scale, std::int16_t decimals);
    // Closes the files and removes the temporary ones, whatever happened.
    virtual ~clsDXFWriter();
    clsDXFWriter(const clsDXFWriter&) = delete;
    clsDXFWriter& operator=(const clsDXFWriter&) = delete;

    void SetWriteHandles(bool on);
    // Opens the output with the flags and makes the two temporary files in a new private
    // folder of the state folder of the document (the current document when none is given;
    // the working folder when it names none). False, nothing written, when a file fails.
    bool Open(const char* path, unsigned mode = platform::sys::File::modeCreate | platform::sys::File::modeWrite,
              const clsCoreDoc* doc = nullptr);
    // The whole file for one area, or every area (ALL_AREAS: without handles), with the
    // shapes as blocks. False when the area is missing (nothing written) or a write failed.
    bool WriteArea(clsCoreDoc* doc, std::int32_t areaID, clsShapeDictionary* shapes);
    // Step by step: the blocks and the start of the entities, each feature, then the header,
    // the tables and the joining. Each is true while no write failed.
    bool BeginFeatures(clsCoreDoc* doc, clsShapeDictionary* shapes, std::int32_t total);
    // Polylines, symbols, texts, annotations and circular arcs; any other kind is left out.
    bool WriteFeature(clsDrawnObject* feature);
    bool Finish();
    void Close();

    void AddHandler(void* context, NotifyCallback callback);
    void RemoveHandler(void* context);
    bool Notify(std::int32_t code, void* parameter);
    // Does nothing.
    virtual void OnNotify(std::int32_t code, void* parameter, void* sender, bool* stop);

private:
    struct State;
    std::unique_ptr<State> m_pState;
};
