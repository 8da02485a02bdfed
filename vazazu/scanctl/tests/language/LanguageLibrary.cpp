// A stand-in language resource library: the tests copy it under the names
// that scanctl's language lookup tries.
extern "C" __attribute__((visibility("default"))) int KorvaneLanguageLibrary() { return 1; }
