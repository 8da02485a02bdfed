// Test module that needs DepLib and has no run path to find it.
extern "C" int DepLibValue();
extern "C" __attribute__((visibility("default"))) int DepUserValue() { return DepLibValue() + 1; }
