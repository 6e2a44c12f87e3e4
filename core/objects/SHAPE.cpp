/*
 * Implements the named shapes, the enumerator over their elements and the dictionary that orders
 * them by name. Changes to a vector shape's elements end in AddElement, RemoveElement or
 * RemoveAllElements, which alter the list and then rebuild the stored bounds; the transfer
 * interface's methods lead into the same functions. Lifetime rests on two counters: dictionaries
 * hold core references, enumerators and interface clients hold COM references, and each release
 * path looks at the other counter before it deletes. Fitting a template to a segment works on
 * clones, so the shape itself stays as it was.
 */
#include "core/objects/SHAPE.h"

#include <cctype>
#include <cmath>
#include <cstring>

#include "core/automation/OAWRAP.h"
#include "core/document/COREDOC.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/SYMBOL.h"
#include "core/view/BMPFILE.h"
#include "core/view/COREAPP.h"
#include "core/view/GLOBALS.h"
#include "orbel/DXFORM.h"

namespace {

// Engine-wide depth of ComputeBounds calls through symbol elements (UI thread only).
std::int32_t ShapeNestingDepth = 0;

// The shape an element of a shape set (the address of a shape pointer) names.
clsShape* ShapeOfElement(const void* element) { return *static_cast<clsShape* const*>(element); }

// The order rests on the names alone, so renaming a shape while a dictionary holds it can leave it
// at the wrong place in the set.
int CompareShapeElements(const void* a, const void* b, std::intptr_t) {
    return CompareShapeNames(ShapeOfElement(a)->GetName(), ShapeOfElement(b)->GetName());
}

// The drawn object behind an element's interface, or none.
clsDrawnObject* DrawnObjectOf(IUnknown* element) {
    return DrawnObjectBehind(element);
}

clsList* NewPointerList() { return new clsList(static_cast<std::int16_t>(sizeof(void*)), nullptr); }

}  // namespace

// Null counts as an empty name, and so does a name without letters or digits, such as "--". "A-1"
// against "A2" passes the equal A, skips the dash and returns '1' - '2' = -1.
int CompareShapeNames(const char* a, const char* b) {
    if (!a) a = "";
    if (!b) b = "";
    for (;;) {
        while (*a && !std::isalnum(static_cast<unsigned char>(*a))) ++a;
        while (*b && !std::isalnum(static_cast<unsigned char>(*b))) ++b;
        // The character functions are undefined for negative values, so a char above 127 has to go
        // through unsigned char first.
        const int ca = std::toupper(static_cast<unsigned char>(*a));
        const int cb = std::toupper(static_cast<unsigned char>(*b));
        // When ca is 0 here and equal to cb, both names have ended. If only one has ended, the
        // difference is nonzero and the shorter name sorts first.
        if (ca != cb || ca == 0) return ca - cb;
        ++a;
        ++b;
    }
}

// ---- clsShape ----

clsShape::clsShape(const char* name) : m_strName(name ? name : "") {}

clsShape::~clsShape() {
    if (m_nCoreRefCount > 0 || m_cRef > 0) {
        const std::int32_t mode = GetCoreGlobal(ShapeReferenceReportMode);
        if (mode == REFERENCE_REPORT_ALL || mode == REFERENCE_REPORT_FIRST) {
            // The mode is switched off before the report, so later destructions in this mode stay
            // silent.
            if (mode == REFERENCE_REPORT_FIRST) SetCoreGlobal(ShapeReferenceReportMode, REFERENCE_REPORT_NONE);
            // The file and line shown are fixed, not this source's: users know the report by them.
            CoreError("SHAPE", 159, CORE_ERROR,
                      "Shape '%s' appears to be referenced on destruction\nCoreRefCount=%ld  COMRefCount=%ld",
                      m_strName.c_str(), static_cast<long>(m_nCoreRefCount), static_cast<long>(m_cRef));
        }
    }
}

// Reached through Destroy once the COM count has run out. If core references remain, the shape
// lives on and the last core holder has to delete it, as ReleaseAndDestroy does.
void clsShape::DestroyIfUnreferenced() {
    if (m_nCoreRefCount == 0) delete this;
}

std::int32_t clsShape::CoreRelease() {
    --m_nCoreRefCount;
    // The file and line shown are fixed, not this source's: users know the report by them.
    if (m_nCoreRefCount < 0)
        CoreError("SHAPE", 140, CORE_ERROR, "Shape reference count = %ld", static_cast<long>(m_nCoreRefCount));
    return m_nCoreRefCount;
}

void clsShape::ReleaseAndDestroy(clsShape* shape) {
    // CoreRelease runs first, so the core reference is dropped even when a COM client still keeps
    // the shape alive; that client's last Release then deletes it. A count that falls below 0
    // deletes nothing.
    if (shape && shape->CoreRelease() == 0 && shape->m_cRef == 0) delete shape;
}

// The two interface answers add a COM reference that the caller must release. The identity answer
// returns early without one, so its pointer is only borrowed.
HRESULT clsShape::QueryShape(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    // IUnknown is a base along more than one path, so the cast has to name one. Taking the same
    // path each time gives one stable address, which COM uses to tell whether two interfaces
    // belong to one object.
    if (iid == IID_IUnknown) {
        *out = static_cast<IUnknown*>(static_cast<clsUnknown*>(this));
    } else if (iid == IID_IMapTransferShape) {
        *out = static_cast<IMapTransferShape*>(this);
    } else if (iid == IID_ShapeIdentity) {
        *out = this;
        return S_OK;
    } else {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    clsUnknown::AddRef();
    return S_OK;
}

HRESULT clsShape::QueryInterface(REFIID iid, void** out) { return QueryShape(iid, out); }

clsShape* clsShape::FromInterface(IUnknown* unknown) {
    if (!unknown) return nullptr;
    void* shape = nullptr;
    if (FAILED(unknown->QueryInterface(IID_ShapeIdentity, &shape))) return nullptr;
    // Valid only because the identity query stores exactly a clsShape*. With several bases,
    // another base's address in the void pointer would be read as the wrong object.
    return static_cast<clsShape*>(shape);
}

clsFeatureList* clsShape::GetFeatureList() {
    // A template shape also answers to the vector class ID, so this test covers both kinds and
    // makes the downcast valid.
    return IsKindOf(CLASSID_VECTOR_SHAPE) ? &static_cast<clsVectorShape*>(this)->Elements() : nullptr;
}

const clsFeatureList* clsShape::GetFeatureList() const {
    return IsKindOf(CLASSID_VECTOR_SHAPE) ? &static_cast<const clsVectorShape*>(this)->Elements() : nullptr;
}

std::int32_t clsShape::GetFeatureCount() const {
    const clsFeatureList* list = GetFeatureList();
    return list ? list->GetCount() : 0;
}

void clsShape::NewFeatureIterator(clsIteratorHolder* holder) {
    if (holder) holder->SetList(GetFeatureList());
}

HRESULT clsShape::SetAnchor(clsDPoint point) {
    m_Anchor = point;
    return S_OK;
}

HRESULT clsShape::GetAnchor(clsDPoint* out) {
    if (!out) return E_POINTER;
    *out = m_Anchor;
    return S_OK;
}

// Points into m_strName, so a caller that needs the text beyond a later SetName has to copy it.
HRESULT clsShape::GetName(const char** out) {
    if (!out) return E_POINTER;
    *out = m_strName.c_str();
    return S_OK;
}

// ---- clsVectorShape ----

clsVectorShape::clsVectorShape(const char* name) : clsShape(name) { m_Elements.SetOwnsObjects(true); }

clsVectorShape::~clsVectorShape() = default;

// Answers the vector-only IDs and leaves the rest to QueryShape. The element interface comes with
// a COM reference; the identity pointer comes without one and is stored as a clsShape*, the type
// to cast it back to.
HRESULT clsVectorShape::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    if (iid == IID_IMapTransferShapeElements) {
        *out = static_cast<IMapTransferShapeElements*>(this);
        clsUnknown::AddRef();
        return S_OK;
    }
    if (iid == IID_VectorShapeIdentity) {
        *out = static_cast<clsShape*>(this);
        return S_OK;
    }
    return QueryShape(iid, out);
}

// The result can be shorter than the element list: unreadable entries are skipped, and an element
// that fails to clone is reported and left out while the rest go on.
clsList* clsVectorShape::CloneElements() const {
    clsList* clones = NewPointerList();
    for (std::int32_t i = 0; i < m_Elements.GetCount(); ++i) {
        clsDrawnObject* element = nullptr;
        if (m_Elements.GetAt(i, &element) != 0 || !element) continue;
        clsDrawnObject* clone = element->Clone(nullptr);
        if (!clone) {
            // The file and line shown are fixed, not this source's: users know the report by them.
            CoreError("SHAPE", 342, CORE_ERROR, "Failed to clone shape feature!");
            continue;
        }
        // Area ID and ID form the key by which elements are told apart, so a clone must not keep
        // its original's.
        clone->SetAreaID(UNASSIGNED_LONG);
        clone->SetID(UNASSIGNED_LONG);
        clones->Add(&clone);
    }
    return clones;
}

std::int32_t clsVectorShape::AddElement(clsDrawnObject* element) {
    if (!element) return LIST_FAILED;
    const std::int32_t result = m_Elements.Add(element);
    RecomputeBounds();
    return result;
}

// Goes through the virtual AddElement, so an override sees each element. Refusals are not passed
// on. Each step walks the whole list for the bounds: 100 accepted elements added to an empty shape
// cost 1 + 2 + ... + 100 = 5050 visits.
std::int32_t clsVectorShape::AddElements(clsList* elements) {
    if (!elements) return 0;
    for (std::int32_t i = 0; i < elements->GetCount(); ++i) {
        clsDrawnObject* element = nullptr;
        if (elements->GetAt(i, &element) == 0) AddElement(element);
    }
    return 0;
}

// Any failure of the list becomes LIST_NOT_FOUND. The bounds are rebuilt from scratch because a
// union cannot be shrunk by taking one member out.
std::int32_t clsVectorShape::RemoveElement(clsDrawnObject* element) {
    if (!element) return LIST_NOT_FOUND;
    const std::int32_t result = m_Elements.Remove(element) == 0 ? 0 : LIST_NOT_FOUND;
    RecomputeBounds();
    return result;
}

// Calls the virtual RemoveElement, so a template shape also drops the attribute of each element in
// the list.
std::int32_t clsVectorShape::RemoveElements(clsList* elements) {
    if (!elements) return 0;
    for (std::int32_t i = 0; i < elements->GetCount(); ++i) {
        clsDrawnObject* element = nullptr;
        if (elements->GetAt(i, &element) == 0) RemoveElement(element);
    }
    return 0;
}

std::int32_t clsVectorShape::RemoveAllElements() {
    const std::int32_t result = m_Elements.RemoveAll();
    RecomputeBounds();
    return result;
}

// Replaces m_Bounds outright, so a rectangle given to a vector shape through SetBounds lasts only
// until the next element change.
void clsVectorShape::RecomputeBounds() {
    Rectangle bounds;
    for (std::int32_t i = 0; i < m_Elements.GetCount(); ++i) {
        clsDrawnObject* element = nullptr;
        if (m_Elements.GetAt(i, &element) != 0 || !element) continue;
        Rectangle b;
        element->GetBounds(&b);
        if (!b.IsEmpty()) bounds.Union(b);
    }
    m_Bounds = bounds;
}

// Works from the inside out: shapes placed by symbol elements are brought up to date first, so
// that the union taken at the end sees their current bounds.
void clsVectorShape::ComputeBounds() {
    // The outermost call sees 0, so 51 nested levels are computed and the 52nd, seeing 51,
    // reports. This is what ends the recursion when a shape contains itself through its symbols.
    if (ShapeNestingDepth > SHAPE_NESTING_LIMIT) {
        // The file and line shown are fixed, not this source's: users know the report by them.
        CoreError("SHAPE", 248, CORE_ERROR, "Potential circular reference in nested shape!");
        // Leaves before the increment, so the counter stays balanced.
        return;
    }
    ++ShapeNestingDepth;
    for (std::int32_t i = 0; i < m_Elements.GetCount(); ++i) {
        clsDrawnObject* element = nullptr;
        if (m_Elements.GetAt(i, &element) != 0 || !element || !element->IsKindOf(CLASSID_SYMBOL)) continue;
        clsShape* inner = static_cast<clsSymbol*>(element)->GetShape();
        if (inner && inner->IsKindOf(CLASSID_VECTOR_SHAPE)) static_cast<clsVectorShape*>(inner)->ComputeBounds();
    }
    RecomputeBounds();
    // Pairs with the increment above the loop. A return added between the two would leave the
    // counter raised for later calls.
    --ShapeNestingDepth;
}

// Any nonzero answer becomes E_FAIL, so a client cannot tell a duplicate key from an interface
// with no drawn object behind it.
HRESULT clsVectorShape::Add(IUnknown* element) {
    clsDrawnObject* object = DrawnObjectOf(element);
    if (!object || AddElement(object) != 0) return E_FAIL;
    return S_OK;
}

HRESULT clsVectorShape::Remove(IUnknown* element) {
    clsDrawnObject* object = DrawnObjectOf(element);
    if (!object || RemoveElement(object) != 0) return E_FAIL;
    return S_OK;
}

HRESULT clsVectorShape::RemoveByKey(std::int32_t areaID, std::int32_t id) {
    // FindObject takes the ID first, the reverse of this method's parameter order.
    clsDrawnObject* object = m_Elements.FindObject(id, areaID);
    if (!object || RemoveElement(object) != 0) return E_FAIL;
    return S_OK;
}

HRESULT clsVectorShape::GetCount(std::int32_t* out) {
    if (!out) return E_POINTER;
    *out = m_Elements.GetCount();
    return S_OK;
}

// The output is cleared first, so a failed query leaves null behind.
HRESULT clsVectorShape::NewEnum(IUnknown** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    auto* enumerator = new clsShapeElementEnum(this);
    // This temporary reference keeps the enumerator alive during the query. The Release below
    // gives it back, leaving the caller with the reference the query added, or destroying the
    // enumerator if the query failed.
    enumerator->AddRef();
    void* unknown = nullptr;
    const HRESULT hr = enumerator->QueryInterface(IID_IUnknown, &unknown);
    enumerator->Release();
    if (FAILED(hr)) return E_UNEXPECTED;
    *out = static_cast<IUnknown*>(unknown);
    return S_OK;
}

HRESULT clsVectorShape::GetBounds(Rectangle* out) {
    if (!out) return E_POINTER;
    *out = m_Bounds;
    return S_OK;
}

// ---- clsTemplateShape ----

clsTemplateShape::clsTemplateShape(const char* name) : clsVectorShape(name) {
    // An unassigned start point marks the anchor segment as not set; GetAnchorSegment tests for
    // it.
    const clsDPoint unset(UNASSIGNED_DOUBLE, UNASSIGNED_DOUBLE);
    m_AnchorSegment.Set(unset, unset);
}

clsTemplateShape::~clsTemplateShape() = default;

// The key is read from the element at the time of the call, so an attribute is no longer found
// once its element's area ID or ID changes.
clsTemplateShape::Key clsTemplateShape::KeyOf(const clsDrawnObject* element) {
    return {element->GetAreaID(), element->GetID()};
}

std::int32_t clsTemplateShape::RemoveElement(clsDrawnObject* element) {
    // Has to come before the base call: the key is read from the element, and the list owns its
    // elements, so the object may be gone afterwards.
    if (element) m_Attributes.erase(KeyOf(element));
    return clsVectorShape::RemoveElement(element);
}

std::int32_t clsTemplateShape::RemoveAllElements() {
    m_Attributes.clear();
    return clsVectorShape::RemoveAllElements();
}

void clsTemplateShape::SetElementAttribute(const clsDrawnObject* element, const char* text) {
    if (!element) return;
    // Null text still creates an entry, an empty one, which GetAttributeCount includes.
    // RemoveElementAttribute is the way to drop it.
    m_Attributes[KeyOf(element)] = text ? text : "";
}

std::string clsTemplateShape::GetElementAttribute(const clsDrawnObject* element) const {
    if (!element) return {};
    // Uses find because indexing the map would insert an entry for each element asked about.
    const auto it = m_Attributes.find(KeyOf(element));
    return it == m_Attributes.end() ? std::string() : it->second;
}

void clsTemplateShape::RemoveElementAttribute(const clsDrawnObject* element) {
    if (element) m_Attributes.erase(KeyOf(element));
}

clsList* clsTemplateShape::GetElementAttributes() const {
    clsList* texts = NewPointerList();
    for (std::int32_t i = 0; i < Elements().GetCount(); ++i) {
        clsDrawnObject* element = nullptr;
        if (Elements().GetAt(i, &element) != 0 || !element) continue;
        const std::string text = GetElementAttribute(element);
        // One extra char carries the terminating zero along with the text.
        char* copy = new char[text.size() + 1];
        std::memcpy(copy, text.c_str(), text.size() + 1);
        texts->Add(&copy);
    }
    return texts;
}

clsSegment clsTemplateShape::GetAnchorSegment() const {
    const clsDPoint start = m_AnchorSegment.GetStart();
    // Only the start point decides; a segment whose start has both coordinates assigned counts as
    // set.
    if (start.x != UNASSIGNED_DOUBLE && start.y != UNASSIGNED_DOUBLE) return m_AnchorSegment;
    // With bounds from y 10 and a height of 4, the segment lies at y = 12.
    const double middle = m_Bounds.MinY() + m_Bounds.Height() / 2.0;
    return clsSegment(clsDPoint(m_Bounds.MinX(), middle), clsDPoint(m_Bounds.MaxX(), middle));
}

// Example: anchor (0,0)-(10,0) and target (5,5)-(5,25) give sc = 0 and ss = 20 * 10 / 100 = 2, a
// doubling with a quarter turn. The translation is then (5,5), and the anchor's end (10,0) lands
// on (5,25).
clsList* clsTemplateShape::FitToSegment(const clsSegment& target, bool mirror) const {
    const clsSegment anchor = GetAnchorSegment();
    const clsDPoint a0 = anchor.GetStart();
    const clsDPoint t0 = target.GetStart();
    const double ax = anchor.GetEnd().x - a0.x;
    const double ay = anchor.GetEnd().y - a0.y;
    const double tx = target.GetEnd().x - t0.x;
    const double ty = target.GetEnd().y - t0.y;

    // The scale and turn together as the quotient of the two directions (as complex
    // numbers): s (cos r, sin r). An anchor of no length gives neither.
    double sc = 1.0;
    double ss = 0.0;
    const double anchorSquared = ax * ax + ay * ay;
    // Guards the division. For an anchor of no length the defaults remain, and the clones are only
    // moved from the anchor's start to the target's start.
    if (anchorSquared > 0.0) {
        sc = (tx * ax + ty * ay) / anchorSquared;
        ss = (ty * ax - tx * ay) / anchorSquared;
    }
    // The last two coefficients are the translation that puts the anchor's start exactly on the
    // target's start after scaling and turning.
    const clsTransform main(sc, -ss, ss, sc, t0.x - (sc * a0.x - ss * a0.y), t0.y - (ss * a0.x + sc * a0.y));

    // The reflection across the target's own line, whatever its direction: a vertical
    // target mirrors across the vertical line through it.
    clsTransform reflect;
    if (mirror) {
        double c2 = 1.0;  // cos and sin of twice the line's angle
        double s2 = 0.0;
        const double targetSquared = tx * tx + ty * ty;
        // For a vertical target tx is 0, so c2 = -1 and s2 = 0: x becomes 2 * t0.x - x and y
        // stays. With the line at x = 5, a point at 7 goes to 3. Without a target length the line
        // counts as horizontal.
        if (targetSquared > 0.0) {
            c2 = (tx * tx - ty * ty) / targetSquared;
            s2 = 2.0 * tx * ty / targetSquared;
        }
        reflect.SetCoefficients(c2, s2, s2, -c2, t0.x - (c2 * t0.x + s2 * t0.y), t0.y - (s2 * t0.x - c2 * t0.y));
    }

    clsList* clones = CloneElements();
    if (!clones) return nullptr;
    for (std::int32_t i = 0; i < clones->GetCount(); ++i) {
        clsDrawnObject* clone = nullptr;
        if (clones->GetAt(i, &clone) != 0 || !clone) continue;
        // The order matters: the reflection is expressed in the target's coordinates, so it fits
        // only after this transform has brought the clone there.
        clone->Transform(main, NOTIFY_TRANSFORMED);
        if (mirror) clone->Transform(reflect, NOTIFY_TRANSFORMED);
        // Rounded once, after both transforms, so that no rounding error is carried from the first
        // into the second.
        clone->RoundToPrecision();
    }
    return clones;
}

// ---- clsBitmapShape ----

clsBitmapShape::clsBitmapShape(const char* name) : clsShape(name) {}

clsBitmapShape::clsBitmapShape(const char* name, clsBitmapTriple* bitmap, const char* fileName)
    : clsShape(name), m_strFileName(fileName ? fileName : "") {
    // A null bitmap leaves the bounds as the base constructor made them.
    SetBitmap(bitmap);
}

// Defined here because the header only forward-declares clsBitmapTriple, and unique_ptr needs the
// complete type to delete it.
clsBitmapShape::~clsBitmapShape() { m_pBitmap.reset(); }

void clsBitmapShape::SetBitmap(clsBitmapTriple* bitmap) {
    // Resetting to the pointer already held would delete the holder and keep a dangling pointer,
    // so the same holder only refreshes the bounds. Null drops the bitmap but keeps the last
    // bounds.
    if (bitmap != m_pBitmap.get()) m_pBitmap.reset(bitmap);
    if (!bitmap) return;
    const clsLRect r = bitmap->GetRect();
    m_Bounds = Rectangle(static_cast<double>(r.Left()), static_cast<double>(r.Top()), static_cast<double>(r.Width()),
                         static_cast<double>(r.Height()));
}

// ---- clsUnresolvedShape ----

clsUnresolvedShape::clsUnresolvedShape(const char* name) : clsShape(name) {}

clsUnresolvedShape::~clsUnresolvedShape() = default;

// Follows the vector shape's pattern: the name interface adds a COM reference, the identity
// pointer is a borrowed clsShape*, and other IDs go to QueryShape.
HRESULT clsUnresolvedShape::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    if (iid == IID_IMapTransferShapeName) {
        *out = static_cast<IMapTransferShapeName*>(this);
        clsUnknown::AddRef();
        return S_OK;
    }
    if (iid == IID_UnresolvedShapeIdentity) {
        *out = static_cast<clsShape*>(this);
        return S_OK;
    }
    return QueryShape(iid, out);
}

HRESULT clsUnresolvedShape::SetName(const char* name) {
    // The qualifier picks the base setter; without it this override would call itself.
    clsShape::SetName(name);
    return S_OK;
}

// ---- clsShapeElementEnum ----

clsShapeElementEnum::clsShapeElementEnum(clsVectorShape* shape) : m_pShape(shape), m_Iterator(&shape->Elements()) {
    // Keeps the shape, and with it the list the iterator walks, alive even if the client releases
    // the shape first.
    m_pShape->clsUnknown::AddRef();
}

clsShapeElementEnum::~clsShapeElementEnum() {
    // Detached before the release, since dropping the last reference can delete the shape and the
    // list under the iterator.
    m_Iterator.Attach(nullptr);
    m_pShape->clsUnknown::Release();
}

HRESULT clsShapeElementEnum::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    if (iid == IID_IUnknown) {
        *out = static_cast<IUnknown*>(static_cast<clsUnknown*>(this));
    } else if (iid == IID_IMapTransferElementEnum) {
        *out = static_cast<IMapTransferElementEnum*>(this);
    } else {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    clsUnknown::AddRef();
    return S_OK;
}

// The fetched pointer may be null only for a request of one element. Asking for 5 with 3 left
// fills 3 entries and returns S_FALSE.
HRESULT clsShapeElementEnum::Next(ULONG count, IUnknown** elements, ULONG* fetched) {
    if (count == 0 || !elements || (!fetched && count > 1)) return E_INVALIDARG;
    ULONG filled = 0;
    HRESULT hr = S_OK;
    while (filled < count) {
        clsDrawnObject* element = nullptr;
        if (m_Iterator.Next(&element) != 0) break;
        void* unknown = nullptr;
        if (!element || FAILED(element->GetInterface(IID_IUnknown, &unknown)) || !unknown) {
            hr = E_UNEXPECTED;
            break;
        }
        elements[filled++] = static_cast<IUnknown*>(unknown);
    }
    // Written on failure too, so the caller knows how many leading entries hold pointers.
    if (fetched) *fetched = filled;
    if (FAILED(hr)) return hr;
    return filled == count ? S_OK : S_FALSE;
}

// Stops early at the end of the list: skipping 5 with 3 left passes those 3 and returns S_FALSE.
HRESULT clsShapeElementEnum::Skip(ULONG count) {
    ULONG passed = 0;
    clsDrawnObject* element = nullptr;
    while (passed < count && m_Iterator.Next(&element) == 0) ++passed;
    return passed == count ? S_OK : S_FALSE;
}

HRESULT clsShapeElementEnum::Reset() {
    m_Iterator.Reset();
    return S_OK;
}

HRESULT clsShapeElementEnum::Clone(IMapTransferElementEnum** out) {
    if (!out) return E_POINTER;
    auto* copy = new clsShapeElementEnum(m_pShape);
    // This first reference belongs to the caller, who must release it.
    copy->clsUnknown::AddRef();
    *out = copy;
    return S_OK;
}

// ---- clsShapeDictionary ----

clsShapeDictionary::clsShapeDictionary(const char* name)
    : clsSortedSet(static_cast<std::int16_t>(sizeof(clsShape*)), &CompareShapeElements), m_strName(name ? name : "") {}

clsShapeDictionary::~clsShapeDictionary() {
    // Taken out first, so that a shape deleted here is never met again through the set.
    while (GetCount() > 0) {
        clsShape* shape = ShapeAt(GetCount() - 1);
        // RemoveAt leaves the core count alone, whereas Remove would drop the reference here and
        // ReleaseAndDestroy would drop it a second time. Shapes with other holders survive.
        RemoveAt(GetCount() - 1);
        clsShape::ReleaseAndDestroy(shape);
    }
}

clsShape* clsShapeDictionary::ShapeAt(std::int32_t index) const {
    clsShape* shape = nullptr;
    return clsSortedSet::GetAt(index, &shape) == 0 ? shape : nullptr;
}

std::int32_t clsShapeDictionary::Add(clsShape* shape) {
    if (!shape) {
        // The file and line shown are fixed, not this source's: users know the report by them.
        CoreError("SHAPE", 1048, CORE_ERROR, "clsShapeDictionary: tried to add with bad name/shape\n");
        return -1;
    }
    // The set answers 2, adding nothing, for a name already there.
    const std::int32_t result = clsSortedSet::Add(&shape);
    // Only a shape really stored gains a reference; a refused duplicate stays the caller's to
    // dispose of.
    if (result == 0) shape->CoreAddRef();
    return result;
}

// Searches by address, not by name: asking to remove an unstored "TREE1" must not take out a
// stored "Tree-1", which compares equal.
std::int32_t clsShapeDictionary::Remove(clsShape* shape) {
    if (!shape) return LIST_NOT_FOUND;
    std::int32_t index = -1;
    for (std::int32_t i = 0; i < GetCount(); ++i)
        if (ShapeAt(i) == shape) index = i;
    if (index < 0) return LIST_NOT_FOUND;
    const std::int32_t result = RemoveAt(index);
    // May bring the core count to 0 without deleting, so the caller then has to keep or delete the
    // shape.
    if (result == 0) shape->CoreRelease();
    return result;
}

// Stored shapes are shared, not cloned, with a core reference from each dictionary. Where names
// collide, this dictionary's own shape stays.
std::int32_t clsShapeDictionary::AddAll(const clsShapeDictionary& other) {
    if (&other == this) return 0;
    for (std::int32_t i = 0; i < other.GetCount(); ++i) Add(other.ShapeAt(i));
    return 0;
}

clsShape* clsShapeDictionary::Find(const char* name) const {
    // A probe of this call's own, not one shared by the engine, so Find stays reentrant.
    const clsShape probe(name);
    // The set's elements are shape pointers and the comparison reads through one, so the key is
    // the address of a pointer to the probe.
    const clsShape* key = &probe;
    clsShape* found = nullptr;
    return LookupKey(&key, &found) == LIST_DONE ? found : nullptr;
}

// ---- The document's dictionary and default shape ----

clsShape* FindShapeInCurrentDoc(const char* name) {
    clsCoreDoc* doc = GetCurrentDoc();
    return doc ? doc->GetShapeDictionary()->Find(name) : nullptr;
}

clsShape* GetDefaultShape() {
    clsCoreDoc* doc = GetCurrentDoc();
    return doc ? doc->GetDefaultShape() : nullptr;
}
