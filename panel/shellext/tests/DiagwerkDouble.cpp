// A test double of the outside diagnosis library: its six entry points,
// each answering at once; the diagnostic information is a fixed text.
#include <cstring>

extern "C" {

__attribute__((visibility("default"))) int diagwerk_SetOutputFileName(const char*) { return 0; }
__attribute__((visibility("default"))) int diagwerk_StartDiagnosis() { return 0; }
__attribute__((visibility("default"))) int diagwerk_OutputLogFile() { return 0; }
__attribute__((visibility("default"))) int diagwerk_GetEnvironmentalInfo(char*, int) { return 0; }
__attribute__((visibility("default"))) int diagwerk_GetCareerInfo(char*, int) { return 0; }
__attribute__((visibility("default"))) int diagwerk_GetDiagnosticInfo(char* buffer, int size) {
    if (!buffer || size <= 0) return 0;
    std::strncpy(buffer, "diagnosed by the library", static_cast<size_t>(size) - 1);
    return 1;
}

}  // extern "C"
