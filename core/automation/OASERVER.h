// MapDataObject: the map server other processes of the user create to have the running
// engine draw a view into a metafile on the session clipboard, to learn where areas, the
// view or the selection lie, and to see that the engine is still there. Every call works on
// the current document at the time of the call; the object holds none.
//
// The class is published for local-server activation once per module: the first settings
// read of a document publishes it, later reads keep that publication, and the destruction of
// a document revokes it. Its calls cross through the local-server link (platform/com/remote.h)
// with the records as the peer lays them out.
#pragma once

#include <cstdint>

#include "core/export.h"
#include "core/view/COREVIEW.h"
#include "platform/com/com.h"

namespace platform::com {
struct ModuleClass;
}

inline constexpr CLSID CLSID_MapServer{0x210DD0C0, 0xEB13, 0x6E3B, {0x9F, 0x10, 0x61, 0xE3, 0x54, 0x0D, 0xAC, 0xE4}};
inline constexpr IID IID_IMapServer{0x210DD0B6, 0xEB13, 0x6E3B, {0x9F, 0x10, 0x61, 0xE3, 0x54, 0x0D, 0xAC, 0xE4}};

// The pen record as it crosses: the view's three factors and four zero bytes (10 bytes).
#pragma pack(push, 1)
struct clsMapServerPen {
    std::int16_t lineWidth = 0;  // 0.01 mm
    std::int16_t symbolSizeFactor = 0, bitmapFactor = 0;
    std::int16_t reserved[2] = {0, 0};
};
#pragma pack(pop)
static_assert(sizeof(clsMapServerPen) == 10);
static_assert(sizeof(clsCoreView::clsViewRequest) == 64);
static_assert(sizeof(clsCoreView::clsOutputRequest) == 8);
static_assert(sizeof(clsCoreView::clsClipboardResult) == 48);

// Not dual and in no type library; QueryInterface answers IUnknown and IMapServer only.
class IMapServer : public platform::com::IUnknown {
public:
    // Selector 0 or 1 the current view, 2 none (E_NOTIMPL), n >= 3 the (n - 2)-th other view
    // in attachment order (E_FAIL when there are fewer, and for negative n); output kind 1
    // only (else E_NOTIMPL). No document, or a view that cannot draw the request: E_FAIL.
    virtual HRESULT RenderView(clsCoreView::clsViewRequest* request, const clsCoreView::clsOutputRequest* output,
                               clsMapServerPen* pen) = 0;
    // Always E_NOTIMPL.
    virtual HRESULT Reserved(std::int32_t first, std::int32_t second) = 0;
    // Kind 0 areas or document extent, 1 view, 2 selection; S_OK in every case.
    virtual HRESULT RunClipboardRequest(std::int32_t kind, clsCoreView::clsClipboardResult* result) = 0;
    // S_OK, document or none.
    virtual HRESULT Ping() = 0;

protected:
    ~IMapServer() = default;
};

// The class in the engine's class table: "MapDataObject.MapDataObject.1" (also the
// version-independent name), "Data Object 1.0", apartment-threaded.
ORBEL_API const platform::com::ModuleClass& MapServerModuleClass();

// The link's description of IMapServer; both the engine and a peer call it before a call
// crosses (the engine does when it publishes).
ORBEL_API void DescribeMapServer();

// Publishes the class unless a publication is in force (kept then): S_OK when one is in
// force afterwards, else the registry's failure.
ORBEL_API HRESULT PublishMapServer();
// Ends the publication in force, if any.
ORBEL_API void RevokeMapServer();
ORBEL_API bool IsMapServerPublished();
