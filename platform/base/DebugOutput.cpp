#include "platform/base/DebugOutput.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace plat {

namespace {

bool Enabled() {
    const char* value = std::getenv("KORVANE_DEBUG_OUTPUT");
    return value && *value && std::strcmp(value, "0") != 0;
}

}  // namespace

void OutputDebugStringA(const char* text) {
    if (!text || !Enabled()) return;
    std::fputs(text, stderr);
    std::fflush(stderr);
}

void OutputDebugFormat(const char* format, ...) {
    if (!format || !Enabled()) return;
    char buffer[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    OutputDebugStringA(buffer);
}

}  // namespace plat
