// (oajunction tests: to be built)
