// A test double of the outside character cutter "Q9CUFOOT.DLL": its two
// entries do nothing.
#define DOUBLE_EXPORT extern "C" __attribute__((visibility("default")))

DOUBLE_EXPORT int yobl_ocr_CharCut(void*, void*) { return 0; }
DOUBLE_EXPORT void yobl_ocr_CharCutMemoryFree(void*) {}
