// The command-line print program: `pagespool TEMPLATE [SCALE [X Y]] [/FIT] [/LOG]`.
#include <cstdio>

#include "plot/PLOTAPP.h"

int main(int argc, char** argv) { return plot::RunPagespool(argc, argv, stdout, stderr); }
