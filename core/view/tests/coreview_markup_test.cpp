// (markup tests: to be built)
