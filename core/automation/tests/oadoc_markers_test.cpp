// (to be built)
