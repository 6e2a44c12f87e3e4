// The plot viewer: `pageshow [TEMPLATE | /D] [/C COPIES] [/M USER=NAME] [/N] [/S SCALE]
// [--screenshot FILE]`, the template shown as it prints.
#include "plot/PLOTAPP.h"

int main(int argc, char** argv) { return plot::RunViewer(argc, argv, pagecomposer::vmPreview, "Pageshow"); }
