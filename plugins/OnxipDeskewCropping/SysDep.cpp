/*
 * Wraps library loading and text formatting so that failures come back as return codes, with load
 * failures also logged.
 */
#include "plugins/OnxipDeskewCropping/SysDep.h"

#include "pipeline/include/OnxLog.h"
#include "platform/base/Errors.h"
#include "platform/module/Module.h"

#include <cstdarg>
#include <cstdio>

namespace onxdc::SysDep {

int32_t LoadLib(const char* path, void** handle) {
    static const char* const kFn = "SysDep::LoadLib";
    plat::HMODULE module = plat::LoadLibraryExA(path, nullptr, plat::LOAD_WITH_ALTERED_SEARCH_PATH);
    // Stored before the check, so a failed load overwrites the caller's handle with null.
    if (handle) *handle = module;
    if (!module) {
        OnxLog(ONXLOG_ERROR, "%s file=\"%s\" LastError=%d", kFn, path ? path : "",
               static_cast<int>(plat::GetLastError()));
        return ONXIP_ERR_LOAD_LIBRARY;
    }
    OnxLog(ONXLOG_TRACE, "%s file=\"%s\" handle=0x%p", kFn, path, static_cast<void*>(module));
    return ONXIP_OK;
}

int32_t FormatToBuffer(char* buffer, const char* format, ...) {
    if (!buffer || !format) return -1;
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, kFormatBufferSize, format, args);
    va_end(args);
    // vsnprintf returns the length the whole text needs, so 263 characters still fit while 264
    // would lose the last one; cut text is dropped, not returned.
    if (n < 0 || static_cast<size_t>(n) >= kFormatBufferSize) {
        buffer[0] = '\0';
        return -1;
    }
    return n;
}

}  // namespace onxdc::SysDep
