// Dimensions and symbols from taps, and the area of the selection. A dimension between two
// taps is straight; through more it follows the route the network trace finds through them,
// along one feature or over several.
#include <algorithm>
#include <cstdint>
#include <memory>

#include "core/document/COREDOC.h"
#include "core/document/GRAF.h"
#include "core/document/UNDO.h"
#include "core/objects/DIM.h"
#include "core/objects/SYMBOL.h"
#include "orbel/DPOINT.h"

namespace {

// The route search gives up after this many steps rather than asking.
constexpr std::int32_t ROUTE_STEP_LIMIT = -50;
// Route flags: an open route (the closed bit clear either way).
constexpr std::uint16_t ROUTE_ALONG_FEATURE = 1;
constexpr std::uint16_t ROUTE_OVER_NETWORK = 0;

// The dimension along the route through the taps, or none.
std::unique_ptr<clsDimension> DimensionAlongRoute(clsCoreDoc* doc, std::int32_t mode) {
    const bool network = (mode & clsCoreDoc::DIM_MODE_NETWORK) != 0;
    clsNetworkTrace trace(network ? trfTX | trfClean | trfVirtual : trfClean | trfVirtual);
    // The graph is made on the current document: another one's network is not this one's.
    if (trace.GetGraph().GetDocument() != doc) return nullptr;
    if (trace.BuildRouteFromTaps(doc->GetTapStack(), network ? ROUTE_OVER_NETWORK : ROUTE_ALONG_FEATURE,
                                 ROUTE_STEP_LIMIT, nullptr) != ROUTE_FOUND)
        return nullptr;
    const clsCoreDoc::clsGraphRoute route = trace.GetRoute(trace.GetRootJunction(), false);

    // Runs of paths on one feature; a run that jumps within its feature is bent.
    std::int32_t runs = 0;
    bool bent = false;
    const clsGraphPath* previous = nullptr;
    for (const std::unique_ptr<clsGraphPath>& path : route) {
        if (!previous || path->GetFeature() != previous->GetFeature()) {
            ++runs;
        } else {
            const double end = previous->GetPartRange().Wrap(previous->GetEndPosition().AsDouble());
            const double start = path->GetPartRange().Wrap(path->GetStartPosition().AsDouble());
            if (!clsPathPosition::FromDouble(end).Equal(clsPathPosition::FromDouble(start))) bent = true;
        }
        previous = path.get();
    }
    if (runs == 0) return nullptr;
    if (network && (runs > 1 || bent || (mode & clsCoreDoc::DIM_MODE_ALWAYS_NETWORK)))
        return doc->BuildNetworkDimension(route, mode);
    if (runs == 1) return doc->BuildFeatureDimension(route, mode);
    return nullptr;
}

}  // namespace

clsDimension* clsCoreDoc::CreateDimension(std::int32_t mode) {
    const std::int32_t count = TapCount();
    if (count < 2) {
        SetErrorStatus(CAPTURE_TOO_FEW);
        return nullptr;
    }
    SetErrorStatus(NO_DIMENSION);
    // The builders leave their own status when they make nothing.
    std::unique_ptr<clsDimension> made = count == 2 ? BuildTwoTapDimension(mode) : DimensionAlongRoute(this, mode);
    if (!made) return nullptr;
    if (DimensionExists(made.get())) {
        SetErrorStatus(NO_DIMENSION);
        return nullptr;
    }
    made->SetAreaID(SYSTEM_AREA_ID);
    // A dimension the world refuses is no one's: it goes, and nothing was made.
    if (InsertFeature(made.get(), nullptr) != DOC_DONE) {
        SetErrorStatus(NO_DIMENSION);
        return nullptr;
    }
    clsDimension* dimension = made.release();
    m_pUndo->Begin(UNDO_CREATE_DIMENSION);
    m_pUndo->Add(new clsDimensionAddUndo(this, dimension));
    m_pUndo->End();
    SetErrorStatus(DOC_DONE);
    return dimension;
}

namespace coredtapdim {
namespace {

clsShape* ShapeOrDefault(clsCoreDoc& doc, const char* name) {
    clsShape* shape = name ? doc.FindShape(name) : nullptr;
    return shape ? shape : doc.GetDefaultShape();
}

// A new symbol assigned undoably; the assignment's code. A refused symbol waits on the
// pending list; one that failed otherwise is no one's and goes.
std::int32_t PlaceSymbol(clsCoreDoc& doc, clsShape* shape, const clsDPoint& at, double scaleX, double scaleY,
                         BinaryAngle rotation, clsSymbol** placed) {
    auto* symbol = new clsSymbol(0, at, shape, scaleX, scaleY, rotation);
    const std::int32_t result = doc.AssignFeatureUndoable(symbol, nullptr, clsCoreDoc::UNDO_CREATE_SYMBOL, 0);
    *placed = result == DOC_DONE ? symbol : nullptr;
    if (result != DOC_DONE && result != DOC_REFUSED) doc.ReleaseFeature(symbol);
    return result;
}

}  // namespace
}  // namespace coredtapdim

clsSymbol* clsCoreDoc::CreateSymbolsAtTaps(const char* shapeName, double scaleX, double scaleY, BinaryAngle rotation,
                                           std::int32_t limit) {
    const std::int32_t count = std::min(limit, TapCount());
    if (count <= 0) {
        SetErrorStatus(CAPTURE_TOO_FEW);
        return nullptr;
    }
    BeginOperation(OPERATION_CREATE_SYMBOLS);
    m_pUndo->Begin(UNDO_CREATE_SYMBOL);
    clsShape* shape = coredtapdim::ShapeOrDefault(*this, shapeName);
    clsSymbol* last = nullptr;
    std::int32_t refused = DOC_DONE;
    for (std::int32_t i = 0; i < count; ++i) {
        clsTap tap;
        if (m_Taps.Pop(&tap) != 0) break;
        clsSymbol* placed = nullptr;
        const std::int32_t result =
            coredtapdim::PlaceSymbol(*this, shape, tap.GetPoint(), scaleX, scaleY, rotation, &placed);
        if (placed) last = placed;
        // The host reads one status: a symbol left out shows even when others went in.
        else if (refused == DOC_DONE) refused = result;
    }
    m_pUndo->End();
    EndOperation();
    SetErrorStatus(refused);
    return last;
}

clsSymbol* clsCoreDoc::CreateSymbolAt(const char* shapeName, const clsDPoint& at, double scaleX, double scaleY,
                                      BinaryAngle rotation) {
    BeginOperation(OPERATION_CREATE_SYMBOLS);
    clsSymbol* placed = nullptr;
    const std::int32_t result =
        coredtapdim::PlaceSymbol(*this, coredtapdim::ShapeOrDefault(*this, shapeName), at, scaleX, scaleY, rotation,
                                 &placed);
    EndOperation();
    SetErrorStatus(result);
    return placed;
}

double clsCoreDoc::CalculateArea(bool includeOpen) {
    double total = 0.0;
    for (const clsDrawnObject* feature : SelectedFeatures()) total += feature->Area(includeOpen ? 1 : 0);
    return total;
}
