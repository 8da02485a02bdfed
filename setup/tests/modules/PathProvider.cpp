// Test double of the maker's path provider: the cab and mini-driver folders
// from the environment (KVR_TEST_CAB, KVR_TEST_MINI), without a trailing
// slash, into the caller's 260-byte buffer.
#include <cstdlib>
#include <cstring>

namespace {
int Fill(const char* variable, char* buffer) {
    const char* value = std::getenv(variable);
    std::strncpy(buffer, value ? value : "", 259);
    buffer[259] = '\0';
    return 1;
}
}  // namespace

extern "C" __attribute__((visibility("default"))) int KVRGetCabPath(char* buffer) { return Fill("KVR_TEST_CAB", buffer); }
extern "C" __attribute__((visibility("default"))) int KVRGetminiPath(char* buffer) { return Fill("KVR_TEST_MINI", buffer); }
