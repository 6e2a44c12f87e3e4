// What the dimension's own files (DIM, DIM_CONS) share, included by them only; other code
// uses DIM.h.
#pragma once

#include <cstdint>

#include "core/document/UNDO.h"
#include "core/objects/DIM.h"

// ---- Undo records; each finds the live dimension by its key and does nothing when it
// is gone ----

class ORBEL_API clsDimensionUndoBase : public clsUndoRecord {
public:
    clsDimensionUndoBase(clsCoreDoc* doc, const clsDimension* dimension);

protected:
    // The live dimension, or null.
    clsDimension* FindDimension() const;

    clsCoreDoc* m_pDoc;
    std::int32_t m_nAreaID;
    std::int32_t m_nID;
};

// The start and end references from before a target change.
class ORBEL_API clsDimensionTargetUndo : public clsDimensionUndoBase {
public:
    clsDimensionTargetUndo(clsCoreDoc* doc, const clsDimension* dimension, const clsFeaturePointRef& oldStart,
                           const clsFeaturePointRef& oldEnd);
    std::int32_t Undo() override;

private:
    clsFeaturePointRef m_OldStart;
    clsFeaturePointRef m_OldEnd;
};

// A copy of the whole grid.
class ORBEL_API clsDimensionGridUndo : public clsDimensionUndoBase {
public:
    clsDimensionGridUndo(clsCoreDoc* doc, const clsDimension* dimension);
    std::int32_t Undo() override;

private:
    clsDimensionGrid m_Grid;
};

// One added grid line.
class ORBEL_API clsDimensionGridLineUndo : public clsDimensionUndoBase {
public:
    clsDimensionGridLineUndo(clsCoreDoc* doc, const clsDimension* dimension, std::int32_t handle);
    std::int32_t Undo() override;

private:
    std::int32_t m_nHandle;
};

// The plus record from before a step.
class ORBEL_API clsDimensionPlusUndo : public clsDimensionUndoBase {
public:
    clsDimensionPlusUndo(clsCoreDoc* doc, const clsDimension* dimension, const clsDimensionPlusRecord& old);
    std::int32_t Undo() override;

private:
    clsDimensionPlusRecord m_Old;
};
