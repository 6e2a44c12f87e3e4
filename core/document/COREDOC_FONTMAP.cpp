// The document's font map, made on first use.
#include "core/document/COREDOC.h"

#include "core/view/FMAP.h"

clsFontMap* clsCoreDoc::GetFontMap() {
    if (!m_pFontMap) m_pFontMap = Owned<clsFontMap>(new clsFontMap, [](clsFontMap* map) { delete map; });
    return m_pFontMap.get();
}
