// (oapath tests: to be built)
