// (oadoc_network tests: to be built)
