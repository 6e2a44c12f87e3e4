// What the files of the data set classes (DATASET, NATIVEDS, RASTERDS) share, included by
// them only; other code uses DATASET.h.
#pragma once

#include <cstdint>

#include "core/export.h"
#include "core/storage/DATASET.h"

// A dataset's list of areas (clsArea* elements; none is an empty list): the area at an
// index (none outside), the one after an area (the first for an area the list does not
// hold, none after the last) and the one of an ID.
ORBEL_API clsArea* AreaAt(const clsList* areas, std::int32_t index);
ORBEL_API clsArea* NextAreaInList(const clsList* areas, const clsArea* area);
ORBEL_API clsArea* FindAreaInList(const clsList* areas, std::int32_t areaID);
