// (import dialog tests: to be built)
