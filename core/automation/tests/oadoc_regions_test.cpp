// (oadoc_regions tests: to be built)
