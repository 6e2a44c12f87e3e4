// The engine's DXF reader: one DXF file into one area of a document. The DXF parser reads the
// file; this reader places what it hands over. Entities become features, announced to the
// listeners (IMPORT_NOTIFY_NEW_FEATURE) with their layers and extended data as attribute
// rows (IMPORT_NOTIFY_ATTRIBUTES); block definitions become vector shapes of the document;
// INSERTs become symbols of them, or copies of an anonymous block's members (exploded).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/export.h"
#include "orbel/DPOINT.h"
#include "orbel/NOTIFY.h"

class clsArea;
class clsCoreDoc;
class clsList;
class clsNamedValueArray;

class ORBEL_API clsDXFReader {
public:
    // Z read or left unassigned; every coordinate, radius and text height multiplied by scale.
    clsDXFReader(bool readZ, double scale);
    // Features read and not taken (see TakeCreatedFeatures) are deleted; shapes already
    // moved to the document stay there.
    virtual ~clsDXFReader();
    clsDXFReader(const clsDXFReader&) = delete;
    clsDXFReader& operator=(const clsDXFReader&) = delete;

    // 0, or -1 when the file cannot be opened. A "TRANSLATE" point among the options is
    // added to every X and Y read. Progress runs from 0 to 66 per cent over the file's bytes.
    std::int32_t Open(const char* path, std::uint32_t mode, const clsNamedValueArray* options);
    // Reads the file into the area: 0, or -1 (a file under 50 bytes silently, a structural
    // error reported at level 2). Features placed before a failure stay in the created list.
    std::int32_t Read(clsCoreDoc* doc, clsArea* area);
    void Close();
    // The file's name without its folder and without a ".DXF" ending.
    void GetName(std::string* out) const;

    // ---- Options a caller may set before Read ----
    // The longest value line (254 unless set); a longer one fails the read.
    void SetMaxLineLength(std::size_t length);
    // The scale and translation of every X and Y read, in place of the constructor's scale
    // and Open's "TRANSLATE".
    void SetCoordinateTransform(double scale, const clsDPoint& translation);

    // ---- Listeners ----
    void AddHandler(void* context, NotifyCallback callback);
    void RemoveHandler(void* context);
    // The listeners' answer: true when one stopped the notice.
    bool Notify(std::int32_t code, void* parameter);
    // Registered with a notifier with a reader as the context, it calls that reader's OnNotify.
    static NotifyCallback GetNotifyCallback();
    // Passes the notice (the progress reporter's) to the listeners; sets *stop when one
    // stopped it.
    virtual void OnNotify(std::int32_t code, void* parameter, void* sender, bool* stop);

    // The features placed (clsDrawnObject*), in the order read. They are the reader's until
    // taken: TakeCreatedFeatures hands the list and its features over and empties it.
    const clsList* GetCreatedFeatures() const;
    clsList* TakeCreatedFeatures();
    // Entities of types the reader does not place (LWPOLYLINE, MTEXT, ...), skipped.
    std::int32_t GetSkippedCount() const;

private:
    struct State;
    std::unique_ptr<State> m_pState;
};
