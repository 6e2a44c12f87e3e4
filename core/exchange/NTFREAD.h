// The NTF reader: reads the fixed-column text records of NTF transfer files. Every point,
// line and name record becomes a symbol, polyline or text announced to the listeners
// (IMPORT_NOTIFY_NEW_FEATURE), the section header sets the area's sheet, and the feature
// classes become layer rows (IMPORT_NOTIFY_ATTRIBUTES). It also names a file by its first
// section reference, and reads the names as gazetteer rows.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/export.h"
#include "orbel/NOTIFY.h"

class clsArea;
class clsCoreDoc;
class clsList;

class ORBEL_API clsNTFReader {
public:
    clsNTFReader();
    // Closes the file; features read and not taken (see GetCreatedFeatures) are released.
    virtual ~clsNTFReader();
    clsNTFReader(const clsNTFReader&) = delete;
    clsNTFReader& operator=(const clsNTFReader&) = delete;

    // 0, or -1 when the file cannot be opened (nothing kept). Flags 0: read only.
    std::int32_t Open(const char* path, std::uint32_t flags);
    // Open, with the reader's progress (0 to 66 per cent over the file's bytes) passed on
    // to its listeners.
    std::int32_t OpenWithProgress(const char* path, std::uint32_t flags);
    // Reads every record into the area: 0 when the reading ended well, -1 when a record
    // could not be read.
    std::int32_t ReadIntoArea(clsCoreDoc* doc, clsArea* area);
    // The names as gazetteer rows: 0 or -1.
    std::int32_t ReadText(clsCoreDoc* doc);
    // The first section header's reference, blanks trimmed; the file's full path when it is
    // blank; "Error" without a section header. The read position is kept.
    std::string ReadSectionReference();
    void Close();

    void AddHandler(void* context, NotifyCallback callback);
    void RemoveHandler(void* context);
    // Registered with a notifier with a reader as the context, it calls that reader's OnNotify.
    static NotifyCallback GetNotifyCallback();
    // Passes the notice to the reader's listeners; sets *stop when one stopped it.
    virtual void OnNotify(std::int32_t code, void* parameter, void* sender, bool* stop);

    // The features ReadIntoArea made (clsDrawnObject*), in the order read. They are the
    // reader's until taken: TakeCreatedFeatures hands them over and empties the list.
    const clsList* GetCreatedFeatures() const;
    clsList* TakeCreatedFeatures();

private:
    struct State;
    std::unique_ptr<State> m_pState;
};
