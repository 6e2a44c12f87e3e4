// The plot designer: the viewer's command line, the template shown in design.
#include "plot/PLOTAPP.h"

int main(int argc, char** argv) { return plot::RunViewer(argc, argv, pagecomposer::vmDesign, "Sheetdesigner"); }
