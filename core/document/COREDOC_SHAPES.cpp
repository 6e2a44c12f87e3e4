// The document's shape dictionary, its default shape and its shape variables, each made on
// first use.
#include "core/document/COREDOC.h"

#include "core/objects/PROXYSHP.h"
#include "core/objects/SHAPE.h"
#include "orbel/COREVAR.h"

// ---- Shape variables ----

namespace {

void DeleteVariables(clsShapeVariables* variables) { delete variables; }

}  // namespace

clsShapeVariables* clsCoreDoc::GetShapeVariables() {
    if (!m_pShapeVariables) {
        m_pShapeVariables = Owned<clsShapeVariables>(new clsShapeVariables(), &DeleteVariables);
        m_pShapeVariables->Add(SHAPE_VARIABLE_SYSTEM, new clsNamedVariant(SHAPE_VARIABLE_SCALE, clsVariant()));
    }
    return m_pShapeVariables.get();
}

// ---- The dictionary and the default shape ----

namespace {

void DeleteDictionary(clsShapeDictionary* dictionary) { delete dictionary; }
void ReleaseDefaultShape(clsShape* shape) { clsShape::ReleaseAndDestroy(shape); }

}  // namespace

clsShapeDictionary* clsCoreDoc::GetShapeDictionary() {
    if (!m_pShapes) {
        m_pShapes = Owned<clsShapeDictionary>(new clsShapeDictionary(DOCUMENT_DICTIONARY_NAME), &DeleteDictionary);
        if (clsShape* shape = GetDefaultShape()) m_pShapes->Add(shape);
    }
    return m_pShapes.get();
}

clsShape* clsCoreDoc::GetDefaultShape() {
    if (!m_pDefaultShape) {
        auto* shape = new clsVectorShape(DEFAULT_SHAPE_NAME);
        shape->CoreAddRef();
        m_pDefaultShape = Owned<clsShape>(shape, &ReleaseDefaultShape);
    }
    return m_pDefaultShape.get();
}
