// (oaconstr tests: to be built)
