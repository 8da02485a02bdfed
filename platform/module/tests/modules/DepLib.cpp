// Test dependency, found only in the folder of the module that needs it.
extern "C" __attribute__((visibility("default"))) int DepLibValue() { return 41; }
