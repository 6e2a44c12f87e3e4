// (imagefile tiff tests: to be built)
