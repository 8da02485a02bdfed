// Test double of the JPEG library beside the pipeline core: the three
// entries the source binds by name, each answering 0.
extern "C" __attribute__((visibility("default"))) int ijlInit(void*) { return 0; }
extern "C" __attribute__((visibility("default"))) int ijlWrite(void*, int) { return 0; }
extern "C" __attribute__((visibility("default"))) int ijlFree(void*) { return 0; }
