// (oadoc_construct tests: to be built)
