// Ink of the map control: strokes of screen points, either drawn freehand with the mouse
// (clsStrokeInk) or handed over by the pen services as pen data (clsPenInk). The control
// passes its ink to the host by address for the length of its Scribble event.
#pragma once

#include <cstdint>
#include <vector>

#include "core/export.h"
#include "orbel/DPOINT.h"
#include "orbel/DRECT.h"
#include "orbel/PENLINK.h"

class ORBEL_API clsInk {
public:
    clsInk() = default;
    virtual ~clsInk() = default;
    clsInk(const clsInk&) = delete;
    clsInk& operator=(const clsInk&) = delete;

    virtual std::int32_t GetStrokeCount() const = 0;
    // Whether stroke n was drawn with the pen (or the button) down; false past the strokes.
    virtual bool IsPenDownStroke(std::int32_t stroke) const = 0;
    // 0 past the strokes.
    virtual std::int32_t GetPointCount(std::int32_t stroke) const = 0;
    // Point m of stroke n in screen pixels (z 0); false, out untouched, past either.
    virtual bool GetPoint(std::int32_t stroke, std::int32_t index, clsLPoint* out) const = 0;
    // The box round every point (right and bottom one past the last pixel); empty without
    // points.
    virtual clsLRect GetBounds() const;
};

// Ink that keeps its own strokes; every stroke is a pen-down stroke.
class ORBEL_API clsStrokeInk : public clsInk {
public:
    clsStrokeInk() = default;

    // Adds an empty stroke.
    void BeginStroke();
    // Adds the screen point to the last stroke (the first point makes a stroke when there
    // is none).
    void AddPoint(std::int32_t x, std::int32_t y);

    std::int32_t GetStrokeCount() const override { return static_cast<std::int32_t>(m_Strokes.size()); }
    bool IsPenDownStroke(std::int32_t stroke) const override;
    std::int32_t GetPointCount(std::int32_t stroke) const override;
    bool GetPoint(std::int32_t stroke, std::int32_t index, clsLPoint* out) const override;

private:
    std::vector<std::vector<clsLPoint>> m_Strokes;
};

// Ink over the pen services' pen data, which it owns: new pen data frees the old (through
// the pen link, only while pen services are there: the link's stubs would tell the user).
// Its strokes are read through the link too; without pen services it shows none.
class ORBEL_API clsPenInk : public clsInk {
public:
    explicit clsPenInk(HPENDATA penData = 0);
    ~clsPenInk() override;

    void SetPenData(HPENDATA penData);
    HPENDATA GetPenData() const { return m_hPenData; }

    std::int32_t GetStrokeCount() const override;
    bool IsPenDownStroke(std::int32_t stroke) const override;
    std::int32_t GetPointCount(std::int32_t stroke) const override;
    bool GetPoint(std::int32_t stroke, std::int32_t index, clsLPoint* out) const override;

private:
    HPENDATA m_hPenData = 0;
};
