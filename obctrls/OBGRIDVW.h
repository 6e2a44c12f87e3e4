// The grid's view: the enumerations of its drawing and input, the hit-test codes and the
// mouse states. The operations are members of ObGrid (OBGRID.h).
#pragma once

#include <cstdint>

// GridScrollBarConstants.
inline constexpr std::int32_t ocGridScrollBarNone = 0;
inline constexpr std::int32_t ocGridScrollBarVertical = 1;
inline constexpr std::int32_t ocGridScrollBarHorizontal = 2;
inline constexpr std::int32_t ocGridScrollBarBoth = 3;
inline constexpr std::int32_t ocGridScrollBarAutomatic = 4;
// GridSelModeConstants.
inline constexpr std::int32_t ocGridSelModeCell = 0;
inline constexpr std::int32_t ocGridSelModeRow = 1;
inline constexpr std::int32_t ocGridSelModeCol = 2;
inline constexpr std::int32_t ocGridSelModeNone = 3;
// GridFocusModeConstants.
inline constexpr std::int32_t ocGridFocusModeCell = 0;
inline constexpr std::int32_t ocGridFocusModeSelection = 1;
inline constexpr std::int32_t ocGridFocusModeNone = 2;
// GridColorSchemeConstants (3 tiles the background picture).
inline constexpr std::int32_t ocGridColorSchemePlain = 0;
inline constexpr std::int32_t ocGridColorSchemeAlternatingRows = 1;
inline constexpr std::int32_t ocGridColorSchemeAlternatingColumns = 2;

// The selection-changed request the grid posts to its own window.
inline constexpr std::uint32_t GRID_WM_SELCHANGED = 0x0400 + 999;

enum GridHitCode : std::int32_t {
    GRID_HIT_NOWHERE = 0,
    GRID_HIT_CELL = 1,
    GRID_HIT_ROWLABEL = 2,
    GRID_HIT_COLLABEL = 3,
    GRID_HIT_ROWRESIZE = 4,
    GRID_HIT_COLRESIZE = 5,
};

struct GridHit {
    std::int32_t code = GRID_HIT_CELL;
    std::int32_t row = -1;
    std::int32_t col = -1;
};

enum GridMouseState : std::int32_t {
    GRID_MOUSE_IDLE = 0,
    GRID_MOUSE_COLRESIZE = 1,
    GRID_MOUSE_ROWRESIZE = 2,
    GRID_MOUSE_CELLDRAG = 3,
    GRID_MOUSE_LABELDRAG = 4,
};

enum class GridSelKind { none, cells, rows, cols };
enum class GridDragKind { rows, cols };
