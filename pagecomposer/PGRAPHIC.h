// The automation objects of graphics: PlotGraphic, a wrapper of one graphic, and
// PlotGraphics, an enumerator over a list of graphics. Both answer a query for their own
// class identifier with the implementation object, uncounted, so the template recognises
// objects of this module. A wrapper listens on its graphic's notifier and becomes empty
// when it hears the graphic's deletion; it also links to the graphic weakly, so a graphic
// freed without that notice empties it too. Every member of a wrapper answers S_OK (only
// Duplicate fails): a member of another kind, or of an empty wrapper, reads its default
// and writes nothing. An enumerator links to a list it does not own weakly and counts 0
// once the list is gone.
#pragma once

#include "pagecomposer/GRAPHIC.h"
#include "pagecomposer/PCLIB.h"

namespace pagecomposer {

// A new wrapper of the graphic (one reference). With ownsUnheld the wrapper deletes the
// graphic when it goes while no template holds it (a graphic made by CreateGraphic or
// Duplicate). A wrapper of none is an empty wrapper.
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
