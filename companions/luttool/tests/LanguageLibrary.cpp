// A language resource library for luttool's tests: it gives text 4 in its
// own words, and no other text.
#include <cstdio>

extern "C" __attribute__((visibility("default"))) int QeledLoadString(unsigned id, char* buffer, int size) {
    if (id != 4 || size <= 0) return 0;
    return std::snprintf(buffer, static_cast<size_t>(size), "%s", "Unbekanntes Bildformat.");
}
