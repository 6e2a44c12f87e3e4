// Shapes: named, reusable drawings that symbols place at a point, kept in shape dictionaries
// by name. The kinds are the vector shape (a list of drawn elements), the template shape (a
// vector shape laid onto a segment when placed), the bitmap shape, the unresolved shape (a
// name used before its definition) and the proxy shape (PROXYSHP.h). A shape carries two
// counts: the COM count of the transfer interfaces handed to import modules, and the core
// count of engine holders (dictionaries, symbols, proxy rules). Neither count alone deletes
// it: the last COM release deletes it only when no engine holder remains, and engine holders
// delete it themselves when they drop the last core reference.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "core/export.h"
#include "core/objects/FLIST.h"
#include "orbel/BASEKITS.h"
#include "orbel/BASEKITS_LIST.h"
#include "orbel/BASEKITS_SORTED.h"
#include "orbel/DPOINT.h"
#include "orbel/DRECT.h"
#include "orbel/LINE.h"
#include "platform/com/com.h"

class clsBitmapTriple;
class clsDrawnObject;
class clsShape;

// ---- Class IDs ----
inline constexpr std::int32_t CLASSID_SHAPE = 0x2E0000;
inline constexpr std::int32_t CLASSID_VECTOR_SHAPE = 0x300000;
inline constexpr std::int32_t CLASSID_BITMAP_SHAPE = 0x310000;
inline constexpr std::int32_t CLASSID_UNRESOLVED_SHAPE = 0x540000;
inline constexpr std::int32_t CLASSID_TEMPLATE_SHAPE = 0x690000;
inline constexpr std::int32_t CLASSID_PROXY_SHAPE = 0x920000;

// Deepest nesting of vector shapes through their symbol elements that ComputeBounds follows:
// a call made while the counter is already above it reports instead of computing.
inline constexpr std::int32_t SHAPE_NESTING_LIMIT = 50;

// ---- Transfer interfaces (the shape side of the import/export contract) ----
inline constexpr IID IID_IMapTransferShape{0x4C7303BD, 0xBBB1, 0x219E, {0x37, 0x49, 0x6A, 0xF9, 0xCB, 0x21, 0x85, 0xF4}};
inline constexpr IID IID_IMapTransferShapeElements{
    0x29A6285E, 0x19AF, 0x0CEB, {0x37, 0x49, 0x6A, 0xF9, 0xCB, 0x21, 0x85, 0xF4}};
inline constexpr IID IID_IMapTransferShapeName{
    0x19C994B0, 0xDE3E, 0x0651, {0x7B, 0xE6, 0x2C, 0x68, 0x7E, 0xC5, 0xE2, 0x2E}};
inline constexpr IID IID_IMapTransferElementEnum{
    0xC439B0F3, 0xCFB0, 0x8ED4, {0x97, 0x02, 0xA9, 0x8C, 0xDC, 0x01, 0x1E, 0x66}};
// The private identity queries: the shape itself, no reference added.
inline constexpr IID IID_ShapeIdentity{0xAADF7015, 0x1202, 0x638E, {0x49, 0x80, 0xB6, 0x82, 0xC5, 0xC9, 0x14, 0x23}};
inline constexpr IID IID_VectorShapeIdentity{
    0x29A62860, 0x19AF, 0x0CEB, {0x37, 0x49, 0x6A, 0xF9, 0xCB, 0x21, 0x85, 0xF4}};
inline constexpr IID IID_UnresolvedShapeIdentity{
    0xCA87EA90, 0xDE3E, 0x0651, {0x7B, 0xE6, 0x2C, 0x68, 0x7E, 0xC5, 0xE2, 0x2E}};

struct IMapTransferShape : IUnknown {
    virtual HRESULT SetAnchor(clsDPoint point) = 0;
    virtual HRESULT GetAnchor(clsDPoint* out) = 0;
    // The shape's own name characters, valid while the shape lives.
    virtual HRESULT GetName(const char** out) = 0;
};

struct IMapTransferShapeElements : IUnknown {
    virtual HRESULT Add(IUnknown* element) = 0;
    virtual HRESULT Remove(IUnknown* element) = 0;
    virtual HRESULT RemoveByKey(std::int32_t areaID, std::int32_t id) = 0;
    virtual HRESULT GetCount(std::int32_t* out) = 0;
    virtual HRESULT NewEnum(IUnknown** out) = 0;
    virtual HRESULT GetBounds(Rectangle* out) = 0;
};

struct IMapTransferShapeName : IUnknown {
    virtual HRESULT SetName(const char* name) = 0;
};

struct IMapTransferElementEnum : IUnknown {
    virtual HRESULT Next(ULONG count, IUnknown** elements, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IMapTransferElementEnum** out) = 0;
};

// Names compared on their letters and digits only, upper-cased: Tree-1, tree 1 and TREE1
// are one name. The difference of the first pair that differs; 0 when both end together.
ORBEL_API int CompareShapeNames(const char* a, const char* b);

// ---- The shape base ----
class ORBEL_API clsShape : public clsUnknown, public IMapTransferShape {
public:
    explicit clsShape(const char* name = "");
    clsShape(const clsShape&) = delete;
    clsShape& operator=(const clsShape&) = delete;

    // ---- COM count (the transfer interfaces) ----
    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override { return clsUnknown::AddRef(); }
    // At 0 the shape is deleted through DestroyIfUnreferenced.
    ULONG Release() override { return clsUnknown::Release(); }
    ~clsShape() override;
    // Deletes the shape while the core count is 0; otherwise leaves it alive.
    virtual void DestroyIfUnreferenced();
    virtual std::int32_t GetClassID() const { return CLASSID_SHAPE; }
    virtual bool IsKindOf(std::int32_t classID) const { return classID == CLASSID_SHAPE; }
    // A new list of clsDrawnObject* (the caller owns the list and the clones), each clone's
    // area ID and ID unassigned; none for shapes without elements of their own.
    virtual clsList* CloneElements() const { return nullptr; }

    // ---- Core count (engine holders); never deletes ----
    std::int32_t CoreAddRef() { return ++m_nCoreRefCount; }
    // Reports a count below 0.
    std::int32_t CoreRelease();
    std::int32_t GetCoreRefCount() const { return m_nCoreRefCount; }
    std::int32_t GetCOMRefCount() const { return m_cRef; }
    // Drops one core reference and deletes the shape when none is left (and no COM client
    // holds it): what an engine holder does when it lets go.
    static void ReleaseAndDestroy(clsShape* shape);

    // ---- Accessors ----
    void SetName(const char* name) { m_strName = name ? name : ""; }
    const std::string& GetNameRef() const { return m_strName; }
    const char* GetName() const { return m_strName.c_str(); }
    Rectangle GetBounds() const { return m_Bounds; }
    void SetBounds(const Rectangle& bounds) { m_Bounds = bounds; }
    clsDPoint GetAnchorCopy() const { return m_Anchor; }
    clsDPoint GetAnchor() const { return m_Anchor; }
    // SetAnchor is the transfer interface's (always S_OK): a by-reference twin here would
    // make every call ambiguous.
    // The element list of a vector or template shape; none for the other kinds.
    clsFeatureList* GetFeatureList();
    const clsFeatureList* GetFeatureList() const;
    std::int32_t GetFeatureCount() const;
    // Points the holder at the element list (at none for shapes without elements).
    void NewFeatureIterator(clsIteratorHolder* holder);
    bool IsScaleable() const { return GetClassID() != CLASSID_BITMAP_SHAPE; }

    // ---- IMapTransferShape ----
    HRESULT SetAnchor(clsDPoint point) override;
    HRESULT GetAnchor(clsDPoint* out) override;
    HRESULT GetName(const char** out) override;

    // The shape behind an interface pointer of one (through the identity query), or none.
    static clsShape* FromInterface(IUnknown* unknown);

protected:
    // The shape's own answer to a query; subclasses add theirs before calling it.
    HRESULT QueryShape(REFIID iid, void** out);
    void Destroy() override { DestroyIfUnreferenced(); }

    std::string m_strName;
    Rectangle m_Bounds;
    clsDPoint m_Anchor;
    std::int32_t m_nCoreRefCount = 0;
};

// ---- Vector shape ----
class ORBEL_API clsVectorShape : public clsShape, public IMapTransferShapeElements {
public:
    explicit clsVectorShape(const char* name = "");
    ~clsVectorShape() override;

    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override { return clsUnknown::AddRef(); }
    ULONG Release() override { return clsUnknown::Release(); }
    std::int32_t GetClassID() const override { return CLASSID_VECTOR_SHAPE; }
    bool IsKindOf(std::int32_t classID) const override {
        return classID == CLASSID_VECTOR_SHAPE || classID == CLASSID_SHAPE;
    }
    clsList* CloneElements() const override;

    // The list's answer (0, or 2 when an element with that key is there), then the bounds.
    virtual std::int32_t AddElement(clsDrawnObject* element);
    // AddElement for each clsDrawnObject* of the list; 0.
    virtual std::int32_t AddElements(clsList* elements);
    // The list's answer (0, or -3 when absent), then the bounds.
    virtual std::int32_t RemoveElement(clsDrawnObject* element);
    virtual std::int32_t RemoveElements(clsList* elements);
    virtual std::int32_t RemoveAllElements();

    // The union of the elements' bounds that are not empty (the empty rectangle for none).
    void RecomputeBounds();
    // The same, computing first the bounds of every vector shape that a symbol element
    // places; nesting deeper than SHAPE_NESTING_LIMIT is reported and left as it was.
    void ComputeBounds();

    clsFeatureList& Elements() { return m_Elements; }
    const clsFeatureList& Elements() const { return m_Elements; }

    // ---- IMapTransferShapeElements ----
    HRESULT Add(IUnknown* element) override;
    HRESULT Remove(IUnknown* element) override;
    HRESULT RemoveByKey(std::int32_t areaID, std::int32_t id) override;
    HRESULT GetCount(std::int32_t* out) override;
    HRESULT NewEnum(IUnknown** out) override;
    HRESULT GetBounds(Rectangle* out) override;
    using clsShape::GetBounds;

private:
    clsFeatureList m_Elements;
};

// ---- Template shape ----
class ORBEL_API clsTemplateShape : public clsVectorShape {
public:
    explicit clsTemplateShape(const char* name = "");
    ~clsTemplateShape() override;

    std::int32_t GetClassID() const override { return CLASSID_TEMPLATE_SHAPE; }
    bool IsKindOf(std::int32_t classID) const override {
        return classID == CLASSID_TEMPLATE_SHAPE || clsVectorShape::IsKindOf(classID);
    }
    // Also drop the attributes of the elements removed.
    std::int32_t RemoveElement(clsDrawnObject* element) override;
    std::int32_t RemoveAllElements() override;

    // Replaces the element's attribute text.
    void SetElementAttribute(const clsDrawnObject* element, const char* text);
    // Empty when the element has none.
    std::string GetElementAttribute(const clsDrawnObject* element) const;
    void RemoveElementAttribute(const clsDrawnObject* element);
    // A new list of char* (the caller owns the list and frees each text with delete[]): one
    // text per element in element order, empty for an element without one.
    clsList* GetElementAttributes() const;
    std::int32_t GetAttributeCount() const { return static_cast<std::int32_t>(m_Attributes.size()); }

    void SetAnchorSegment(const clsSegment& segment) { m_AnchorSegment = segment; }
    // The stored segment; until one is set, the horizontal segment through the middle of
    // the bounds from left to right.
    clsSegment GetAnchorSegment() const;
    // A new list of clsDrawnObject* (caller owns): clones scaled, turned and moved so that
    // the anchor segment lies on the target; with the mirror flag also reflected across the
    // target's line. None when the shape has no elements to clone.
    clsList* FitToSegment(const clsSegment& target, bool mirror) const;

private:
    using Key = std::pair<std::int32_t, std::int32_t>;  // area ID, ID
    static Key KeyOf(const clsDrawnObject* element);

    clsSegment m_AnchorSegment;
    std::map<Key, std::string> m_Attributes;
};

// ---- Bitmap shape ----
class ORBEL_API clsBitmapShape : public clsShape {
public:
    explicit clsBitmapShape(const char* name = "");
    // Takes over the holder; the bounds come from its rectangle.
    clsBitmapShape(const char* name, clsBitmapTriple* bitmap, const char* fileName);
    ~clsBitmapShape() override;

    std::int32_t GetClassID() const override { return CLASSID_BITMAP_SHAPE; }
    bool IsKindOf(std::int32_t classID) const override {
        return classID == CLASSID_BITMAP_SHAPE || classID == CLASSID_SHAPE;
    }

    // Takes over the holder (a holder held before is deleted) and sets the bounds from its
    // rectangle: left, top, width, height.
    void SetBitmap(clsBitmapTriple* bitmap);
    clsBitmapTriple* GetBitmap() const { return m_pBitmap.get(); }
    void SetFileName(const char* fileName) { m_strFileName = fileName ? fileName : ""; }
    const std::string& GetFileName() const { return m_strFileName; }

private:
    std::unique_ptr<clsBitmapTriple> m_pBitmap;
    std::string m_strFileName;
};

// ---- Unresolved shape ----
class ORBEL_API clsUnresolvedShape : public clsShape, public IMapTransferShapeName {
public:
    explicit clsUnresolvedShape(const char* name = "");
    ~clsUnresolvedShape() override;

    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override { return clsUnknown::AddRef(); }
    ULONG Release() override { return clsUnknown::Release(); }
    std::int32_t GetClassID() const override { return CLASSID_UNRESOLVED_SHAPE; }
    bool IsKindOf(std::int32_t classID) const override {
        return classID == CLASSID_UNRESOLVED_SHAPE || classID == CLASSID_SHAPE;
    }

    HRESULT SetName(const char* name) override;
    using clsShape::SetName;
};

// ---- Element enumerator ----
class ORBEL_API clsShapeElementEnum : public clsUnknown, public IMapTransferElementEnum {
public:
    // Holds a COM reference on the shape while it lives.
    explicit clsShapeElementEnum(clsVectorShape* shape);
    ~clsShapeElementEnum() override;

    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override { return clsUnknown::AddRef(); }
    ULONG Release() override { return clsUnknown::Release(); }

    HRESULT Next(ULONG count, IUnknown** elements, ULONG* fetched) override;
    HRESULT Skip(ULONG count) override;
    HRESULT Reset() override;
    // A new enumerator over the same shape from its first element.
    HRESULT Clone(IMapTransferElementEnum** out) override;

private:
    clsVectorShape* m_pShape;
    clsListIterator m_Iterator;
};

// ---- Dictionary ----
// Shapes in name order (CompareShapeNames); one core reference on each.
class ORBEL_API clsShapeDictionary : public clsSortedSet {
public:
    explicit clsShapeDictionary(const char* name = "");
    // Every shape released, and deleted when no holder is left.
    ~clsShapeDictionary() override;

    // -1 (reported) for no shape; 2 when a shape of that name is there (nothing added);
    // otherwise a core reference is taken and the set's answer (0).
    std::int32_t Add(clsShape* shape);
    // 0 with the dictionary's reference dropped (the shape is not deleted); otherwise the
    // set's answer.
    std::int32_t Remove(clsShape* shape);
    // The set's element forms (the address of a shape pointer) go through the two above, so
    // references stay right whichever way a shape comes in or leaves.
    std::int32_t Add(const void* element) override { return Add(*static_cast<clsShape* const*>(element)); }
    std::int32_t Remove(const void* element) override { return Remove(*static_cast<clsShape* const*>(element)); }
    // Add of every shape of the other; refusals ignored; 0.
    std::int32_t AddAll(const clsShapeDictionary& other);
    // The shape of that name, or none. Reentrant: the probe shape it looks up is its own.
    clsShape* Find(const char* name) const;
    using clsSortedSet::Find;
    using clsSortedSet::NewIterator;
    void NewIterator(clsIteratorHolder* holder) { holder->SetList(this); }
    clsShape* ShapeAt(std::int32_t index) const;
    const std::string& GetName() const { return m_strName; }
    void SetName(const char* name) { m_strName = name ? name : ""; }

private:
    std::string m_strName;
};

// ---- Process-wide, through the current document ----
// The shape of that name in the current document's dictionary, or none.
ORBEL_API clsShape* FindShapeInCurrentDoc(const char* name);
// The current document's default shape, or none.
ORBEL_API clsShape* GetDefaultShape();
// Name of the shape a document makes as its default and adds first to its dictionary.
inline constexpr const char* DEFAULT_SHAPE_NAME = "Default";
// Name of a document's own shape dictionary.
inline constexpr const char* DOCUMENT_DICTIONARY_NAME = "Symbol Shapes";
