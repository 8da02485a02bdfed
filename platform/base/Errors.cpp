#include "platform/base/Errors.h"

#include <cerrno>

namespace plat {

namespace {
thread_local DWORD t_lastError = ERROR_SUCCESS;

struct ErrnoMap {
    int err;
    DWORD code;
};

constexpr ErrnoMap kErrnoMap[] = {
    {0, ERROR_SUCCESS},
    {ENOENT, ERROR_FILE_NOT_FOUND},
    {ENOTDIR, ERROR_PATH_NOT_FOUND},
    {EMFILE, ERROR_TOO_MANY_OPEN_FILES},
    {ENFILE, ERROR_TOO_MANY_OPEN_FILES},
    {EACCES, ERROR_ACCESS_DENIED},
    {EPERM, ERROR_ACCESS_DENIED},
    {EROFS, ERROR_ACCESS_DENIED},
    {EBADF, ERROR_INVALID_HANDLE},
    {ENOMEM, ERROR_NOT_ENOUGH_MEMORY},
    {EEXIST, ERROR_ALREADY_EXISTS},
    {EINVAL, ERROR_INVALID_PARAMETER},
    {ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE},
    {EPIPE, ERROR_BROKEN_PIPE},
    {ECONNRESET, ERROR_BROKEN_PIPE},
    {ECONNREFUSED, ERROR_FILE_NOT_FOUND},
    {ETIMEDOUT, ERROR_TIMEOUT},
    {EAGAIN, ERROR_NO_DATA},
    {ENOSPC, ERROR_WRITE_FAULT},
    {EIO, ERROR_GEN_FAILURE},
    {ENOTSUP, ERROR_NOT_SUPPORTED},
    {ENOSYS, ERROR_CALL_NOT_IMPLEMENTED},
    {EBUSY, ERROR_PIPE_BUSY},
    {EINTR, ERROR_OPERATION_ABORTED},
};

struct ErrorName {
    DWORD code;
    const char* text;
};

constexpr ErrorName kErrorNames[] = {
    {ERROR_SUCCESS, "The operation completed successfully"},
    {ERROR_FILE_NOT_FOUND, "The file was not found"},
    {ERROR_PATH_NOT_FOUND, "The path was not found"},
    {ERROR_ACCESS_DENIED, "Access is denied"},
    {ERROR_INVALID_HANDLE, "The handle is invalid"},
    {ERROR_NOT_ENOUGH_MEMORY, "Not enough memory"},
    {ERROR_INVALID_DATA, "The data is invalid"},
    {ERROR_NOT_SUPPORTED, "The request is not supported"},
    {ERROR_INVALID_PARAMETER, "The parameter is incorrect"},
    {ERROR_BROKEN_PIPE, "The pipe has been ended"},
    {ERROR_INSUFFICIENT_BUFFER, "The data area passed is too small"},
    {ERROR_INVALID_NAME, "The name is invalid"},
    {ERROR_MOD_NOT_FOUND, "The module was not found"},
    {ERROR_PROC_NOT_FOUND, "The procedure was not found"},
    {ERROR_ALREADY_EXISTS, "The object already exists"},
    {ERROR_FILENAME_EXCED_RANGE, "The name is too long"},
    {ERROR_FILE_TOO_LARGE, "The file is too large"},
    {ERROR_PIPE_BUSY, "All pipe instances are busy"},
    {ERROR_NO_DATA, "The pipe is being closed"},
    {ERROR_PIPE_NOT_CONNECTED, "No process is on the other end of the pipe"},
    {ERROR_MORE_DATA, "More data is available"},
    {ERROR_NO_MORE_ITEMS, "No more data is available"},
    {ERROR_NOT_OWNER, "Attempt to release a mutex not owned by caller"},
    {ERROR_INTERNAL_ERROR, "An internal error occurred"},
    {ERROR_TIMEOUT, "The operation timed out"},
    {ERROR_CANT_ACCESS_FILE, "The file cannot be accessed"},
};
}  // namespace

DWORD GetLastError() { return t_lastError; }

void SetLastError(DWORD error) { t_lastError = error; }

DWORD ErrorFromErrno(int err) {
    for (const auto& m : kErrnoMap)
        if (m.err == err) return m.code;
    return ERROR_GEN_FAILURE;
}

std::string ErrorText(DWORD error) {
    for (const auto& n : kErrorNames)
        if (n.code == error) return n.text;
    return "error " + std::to_string(error);
}

}  // namespace plat
