// (image files through our module: to be built)
