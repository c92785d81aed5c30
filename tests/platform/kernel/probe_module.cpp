// A module for the loader tests: one plain export.
extern "C" __attribute__((visibility("default"))) int ProbeAnswer() { return 42; }
