// A diagnosis library for the panel's tests: the six entries, a report that
// counts the diagnoses run.
#include <cstdio>

namespace {
int g_testDiagwerkRuns = 0;
}

extern "C" __attribute__((visibility("default"))) int diagwerk_SetOutputFileName(const char*) { return 0; }
extern "C" __attribute__((visibility("default"))) int diagwerk_StartDiagnosis() {
    ++g_testDiagwerkRuns;
    return 0;
}
extern "C" __attribute__((visibility("default"))) int diagwerk_OutputLogFile() { return 0; }
extern "C" __attribute__((visibility("default"))) int diagwerk_GetEnvironmentalInfo(char*, int) { return 0; }
extern "C" __attribute__((visibility("default"))) int diagwerk_GetCareerInfo(char*, int) { return 0; }
extern "C" __attribute__((visibility("default"))) int diagwerk_GetDiagnosticInfo(char* buffer, int size) {
    std::snprintf(buffer, static_cast<size_t>(size), "Diagnoses run: %d", g_testDiagwerkRuns);
    return 1;
}
