// The automation objects of graphics: PlotGraphic, a wrapper of one graphic, and
// PlotGraphics, an enumerator over a list of graphics. Both answer a query for their own
// class identifier with the implementation object, uncounted, so the template recognises
// objects of this module. A wrapper links to its graphic weakly, an enumerator to a list it
// does not own: once the object is gone a wrapper's members answer E_FAIL and an
// enumerator counts 0. The graphic members beyond the class id and the name come with the
// graphics' own work.
#pragma once

#include "pagecomposer/GRAPHIC.h"
#include "pagecomposer/PCLIB.h"

namespace pagecomposer {

// A new wrapper of the graphic (one reference). With ownsUnheld the wrapper deletes the
// graphic when it goes while no template holds it (a graphic made by CreateGraphic).
IPlotGraphic* WrapGraphic(clsGraphic* graphic, bool ownsUnheld = false);
// A new enumerator over the list (one reference). Without owns it follows the live list;
// with owns it takes the list's graphics (deleting the list, never the graphics) and links
// to each weakly, so a graphic deleted later is no longer counted or handed out.
IPlotGraphics* MakePlotGraphics(clsGraphicList* list, bool owns);

// What an object of this module stands for: *ours tells whether the object is a PlotGraphic
// (PlotGraphics); the answer is null when it is not, or when its graphic (list) is gone.
clsGraphic* GraphicOf(IUnknown* object, bool* ours = nullptr);
// For a PlotGraphics: true, with the graphics it still enumerates appended to out.
bool GraphicsOf(IUnknown* object, clsGraphicList& out);

}  // namespace pagecomposer
