// (imagelib tests: to be built)
