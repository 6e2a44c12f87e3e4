// The import sink: the engine's side of an import through a filter module. It picks the
// import filters that the module registry offers for a file, passes them the options and
// lets each try the file in turn; a filter calls back through the sink's interfaces to make
// core objects and add them, set the area's details and report progress. The sink keeps the
// objects it was given and passes everything else to its listeners as notices.
//
// The interfaces below are a binary contract with separately built filter modules: their
// identifiers and the order of their members are fixed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "core/automation/OAWRAP.h"
#include "core/export.h"
// The drawn object with its liveness token and the weak link over it.
#include "core/objects/DRAWNOBJ.h"
#include "core/storage/PROGRESS.h"
#include "orbel/BASEKITS.h"
#include "orbel/COREVAR.h"
#include "orbel/DPOINT.h"
#include "orbel/DRECT.h"
#include "orbel/NOTIFY.h"
#include "platform/com/bstr.h"
#include "platform/com/com.h"

class clsArea;
class clsCoreDoc;
class clsDrawnObject;
class clsList;
class clsNamedValueArray;
class clsPropertyList;
class clsShape;
class clsSymbol;
struct clsTrevastObjectState;

// ---- Interfaces of the filter contract ----

inline constexpr IID IID_IMapImportFilter{0x89BE4CC6, 0x2A0C, 0xE6C8, {0x3B, 0x4E, 0x3B, 0x84, 0xEE, 0xB6, 0x64, 0x36}};
inline constexpr IID IID_IMapImportSink{0x89BE4CC8, 0x2A0C, 0xE6C8, {0x3B, 0x4E, 0x3B, 0x84, 0xEE, 0xB6, 0x64, 0x36}};
inline constexpr IID IID_IMapImportArea{0x4890AFB8, 0xC8FF, 0x6E0C, {0x47, 0x80, 0x06, 0x2B, 0x93, 0x9F, 0xAD, 0x10}};
inline constexpr IID IID_IMapImportStatus{0x03BA749C, 0x2BC8, 0x3C8D, {0x37, 0x49, 0x6A, 0xF9, 0xCB, 0x21, 0x85, 0xF4}};
inline constexpr IID IID_IMapRecordsetSource{0x2B715661, 0xC65E, 0x6DC6, {0x5E, 0x88, 0x6E, 0x34, 0x51, 0x3C, 0xF4, 0xAF}};
inline constexpr IID IID_IMapImportTransform{0xEA818343, 0x38C3, 0xED07, {0x30, 0x18, 0x0D, 0xFE, 0xF2, 0xA0, 0x6E, 0x5F}};

// The class identifiers of the drawn kinds CreateObject makes (CLSID_MapPolyline,
// CLSID_MapText, CLSID_MapCircularArc, CLSID_MapSymbol) are the wrappers'
// (core/automation/OAWRAP.h). Made without a record only: a vector shape, an unresolved
// shape (a name not defined yet); and the area's info-block container, also from a
// clsInfoBlocksState (core/storage/INFOBLK.h). Each is the private identity query of its
// class too.
inline constexpr CLSID CLSID_MapVectorShape{0x29A62860, 0x19AF, 0x0CEB, {0x37, 0x49, 0x6A, 0xF9, 0xCB, 0x21, 0x85, 0xF4}};
inline constexpr CLSID CLSID_MapUnresolvedShape{0xCA87EA90, 0xDE3E, 0x0651, {0x7B, 0xE6, 0x2C, 0x68, 0x7E, 0xC5, 0xE2, 0x2E}};
inline constexpr CLSID CLSID_MapInfoBlocks{0xDFA94413, 0x9A5B, 0x389E, {0x97, 0x02, 0xA9, 0x8C, 0xDC, 0x01, 0x1E, 0x66}};

// Implemented by import filters.
class IMapImportFilter : public IUnknown {
public:
    // S_OK when the file was imported; E_ACCESSDENIED ends the import (no further filter is
    // tried); any other failure lets the next filter try.
    virtual HRESULT Import(const char* path, IUnknown* sink) = 0;
    // The record is the callee's. A success answer means the filter takes the option.
    virtual HRESULT SetOption(clsNamedValue option) = 0;
    // Never called by the engine; filters answer E_NOTIMPL.
    virtual HRESULT Reserved(std::int32_t value) = 0;

protected:
    ~IMapImportFilter() = default;
};

// The record of SetAreaDetails.
struct clsImportAreaDetails {
    const char* sheetName = nullptr;  // none or empty: unchanged
    Rectangle sheetBounds;            // a width of 0: unchanged
    std::int16_t characteristicSize = -999;  // -999: unchanged
};

class IMapImportSink : public IUnknown {
public:
    // An attribute row, a layer definition or a layer assignment, in an array of named
    // values ended by a record without a name.
    virtual HRESULT Query(clsNamedValue* values) = 0;
    // A new core object of the kind the state record names (the class ID when there is no
    // record), not yet part of any area; *out its interface asked for.
    virtual HRESULT CreateObject(CLSID classID, REFIID iid, void** out, const clsTrevastObjectState* state) = 0;
    // Adds an object made by CreateObject to the import.
    virtual HRESULT AddObject(IUnknown* object, const char* text) = 0;
    virtual HRESULT SetAreaDetails(const clsImportAreaDetails* details) = 0;
    // The document's vector shape of that name.
    virtual HRESULT GetShape(const char* name, IUnknown** out) = 0;
    // An import switch ("NOTIFYFEATURECREATED", byte).
    virtual HRESULT Notify(clsNamedValue value) = 0;

protected:
    ~IMapImportSink() = default;
};

// A transform that stands between the engine and a filter: it is the filter the engine
// drives and the sink the wrapped filter feeds, changing the objects on their way. The
// engine calls SetImporter and SetParameters only; the transform takes its sink from Import.
class IMapImportTransform : public IUnknown {
public:
    // E_NOINTERFACE when there is none.
    virtual HRESULT GetImporter(IUnknown** filter) = 0;
    // The transform keeps the filter's IMapImportFilter; E_FAIL for none.
    virtual HRESULT SetImporter(IUnknown* filter) = 0;
    virtual HRESULT GetSink(IUnknown** sink) = 0;
    virtual HRESULT SetSink(IUnknown* sink) = 0;
    virtual HRESULT SetParameters(platform::com::BSTR parameters) = 0;

protected:
    ~IMapImportTransform() = default;
};

class IMapImportArea : public IUnknown {
public:
    virtual HRESULT GetAreaID(std::int32_t* id) = 0;

protected:
    ~IMapImportArea() = default;
};

class IMapImportStatus : public IUnknown {
public:
    virtual HRESULT SetProgress(std::int16_t percent) = 0;
    virtual HRESULT ShowStatus(const char* text) = 0;
    // Level 0 a warning, 1 an error; other levels are ignored.
    virtual HRESULT ReportMessage(const char* text, std::int32_t level) = 0;

protected:
    ~IMapImportStatus() = default;
};

class IMapRecordsetSource : public IUnknown {
public:
    virtual HRESULT OpenRecordset(const char* table, IUnknown** out) = 0;

protected:
    ~IMapRecordsetSource() = default;
};

// One face of a transfer object (the import sink, the export source): its identity and
// lifetime are the owner's.
template <class Owner, class Interface>
struct clsTransferFace : Interface {
    explicit clsTransferFace(Owner* owner) : m_pOwner(owner) {}
    HRESULT QueryInterface(REFIID iid, void** out) override { return m_pOwner->QueryInterface(iid, out); }
    ULONG AddRef() override { return m_pOwner->AddRef(); }
    ULONG Release() override { return m_pOwner->Release(); }
    Owner* m_pOwner;
};

// What filters tell through IMapImportStatus, shared by the sink and the source: a status
// line is a silent note; a message of level 0 a warning, 1 an error, other levels nothing.
// The text is shown as given, never read as a format.
ORBEL_API void ReportFilterStatus(const char* text);
ORBEL_API void ReportFilterMessage(const char* text, std::int32_t level);

// The file name's extension from its last full stop, with the stop, in lower case (ASCII);
// empty when the name has none. Folders of the path do not count.
ORBEL_API std::string LowerExtension(const std::string& path);

// The recordset of a table for a filter, shared by the import sink and the export source:
// the table request (IMPORT_NOTIFY_OPEN_TABLE) goes to the notifier's listeners; the
// recordset one of them opened comes back as an IMapRecordset, else E_FAIL.
ORBEL_API HRESULT OpenRecordsetOfListeners(clsNotifier& notifier, void* sender, const char* table, IUnknown** out);

// ---- The sink ----

// What RunImport answers when a filter refused the file for good.
inline constexpr std::int32_t IMPORT_ACCESS_DENIED = static_cast<std::int32_t>(0xF77FFFF8u);
// Progress notice: the parameter points to the 16-bit percentage.
inline constexpr std::int32_t IMPORT_NOTIFY_PROGRESS = 6;

class ORBEL_API clsImportSink : public clsUnknown {
public:
    // Reference count 1; the current document; translation (0, 0).
    clsImportSink();
    // Deletes the objects still in the created list (see GetCreatedObjects).
    ~clsImportSink() override;

    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override { return clsUnknown::AddRef(); }
    ULONG Release() override { return clsUnknown::Release(); }

    void SetFileName(const char* path);
    const std::string& GetFileName() const { return m_strFileName; }
    // The file name without folder and extension.
    std::string GetFileTitle() const;

    // 0 when a filter imported the file; -1 without module manager or when no filter did;
    // IMPORT_ACCESS_DENIED when one refused it for good. Filters registered for the file's
    // extension (or "*.*") go first, the others after them, each group in the manager's order.
    // An option "HELMERTPARAMETERS" ("<program name>,<parameters>") puts the transform of
    // that name between the sink and each filter; without a comma, or when the transform
    // cannot be made, the filters run as they are. Every such option is removed from the
    // list afterwards.
    std::int32_t RunImport(clsArea* area, clsNamedValueArray* options, clsPropertyList* propertyMap);

    // The objects added, in order (clsDrawnObject*). They are the sink's, each with a core
    // reference the sink took, until someone takes them out of the list; the destructor
    // deletes the rest.
    clsList* GetCreatedObjects() { return m_pCreated.get(); }
    // Drops the sink's core reference on every object in the list (once).
    void ReleaseCreatedObjects();

    void AddHandler(void* context, NotifyCallback callback) { m_Notifier.AddHandler(context, callback); }
    void RemoveHandler(void* context) { m_Notifier.RemoveHandler(context); }
    bool Notify(std::int32_t code, void* parameter) { return m_Notifier.Notify(code, parameter, this); }
    // Progress from the sink's reporter goes on to the sink's listeners.
    virtual void OnNotify(std::int32_t code, void* parameter, void* sender, bool* stop);
    static void NotifyCallback(std::int32_t code, void* parameter, void* sender, void* context, bool* stop);

    const clsDPoint& GetTranslation() const { return m_Translation; }
    clsDrawnObject* GetLastObject() const { return m_pLastObject; }

private:
    struct SinkFace;
    struct AreaFace;
    struct StatusFace;
    struct RecordsetFace;

    // The interface operations, shared by the faces.
    HRESULT DoQuery(clsNamedValue* values);
    HRESULT DoCreateObject(const CLSID& classID, REFIID iid, void** out, const clsTrevastObjectState* state);
    HRESULT DoAddObject(IUnknown* object, const char* text);
    // A drawn object into the created list (once), with the area's ID, a free ID and the
    // translation.
    HRESULT AddDrawn(clsDrawnObject* drawn);
    // The symbol's shape members placed as the symbol places them and added in its stead.
    HRESULT ExplodeSymbol(clsSymbol* symbol);
    // The shape under the name into the document's vector-shape dictionary.
    HRESULT AddShape(clsShape* shape, const char* name);
    HRESULT DoSetAreaDetails(const clsImportAreaDetails* details);
    HRESULT DoGetShape(const char* name, IUnknown** out);
    HRESULT DoNotify(const clsNamedValue& value);
    HRESULT DoGetAreaID(std::int32_t* id);
    HRESULT DoSetProgress(std::int16_t percent);
    HRESULT DoShowStatus(const char* text);
    HRESULT DoReportMessage(const char* text, std::int32_t level);
    clsPropertyList* PropertyMap() const;
    // Deletes the objects of the created list from that index on.
    void DiscardCreatedFrom(std::int32_t first);
    // Deletes what the filter made and never added, unless an engine holder (a shape it was
    // put into) keeps it.
    void DiscardUnadded();

    std::unique_ptr<SinkFace> m_pSinkFace;
    std::unique_ptr<AreaFace> m_pAreaFace;
    std::unique_ptr<StatusFace> m_pStatusFace;
    std::unique_ptr<RecordsetFace> m_pRecordsetFace;
    std::string m_strFileName;
    std::string m_strSheetName;
    clsArea* m_pArea = nullptr;
    clsDrawnObject* m_pLastObject = nullptr;
    clsProgressReporter m_Progress{1, 0, 100};
    std::unique_ptr<clsList> m_pCreated;
    // While filters run: the objects in the created list (an object is added once), and those
    // made but not added yet, weakly: a shape they were put into may delete them first.
    std::unordered_set<clsDrawnObject*> m_Added;
    std::unordered_map<clsDrawnObject*, clsWeakLink<clsDrawnObject>> m_Unadded;
    bool m_bReferencesReleased = false;
    clsDPoint m_Translation;
    clsCoreDoc* m_pDoc;
    clsPropertyList* m_pPropertyMap = nullptr;
    bool m_bNotifyCreated = true;
    clsNotifier m_Notifier;
};
