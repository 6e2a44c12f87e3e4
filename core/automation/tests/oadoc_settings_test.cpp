// (oadoc_settings tests: to be built)
