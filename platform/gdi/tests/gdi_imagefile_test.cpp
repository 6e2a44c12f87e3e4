// (imagefile tests: to be built)
