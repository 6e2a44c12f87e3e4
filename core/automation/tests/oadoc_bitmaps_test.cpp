// (oadoc_bitmaps tests: to be built)
