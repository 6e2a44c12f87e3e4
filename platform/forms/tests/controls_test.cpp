int dummy_controls_test;
