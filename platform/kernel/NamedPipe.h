// Named pipes ("\\.\pipe\NAME") between processes of one state root.
//
// Each pipe name is a Unix domain stream socket under StateFolder("run"),
// named by a hash of the lower-cased pipe name (pipe names are
// case-insensitive); when that path does not fit in sun_path the socket goes
// to the abstract namespace under a name derived from the full path. The
// process that creates the first instance of a name listens on the socket
// and answers clients from a helper thread: it hands each client to a free
// listening instance (or answers busy), so a client connects as soon as an
// instance exists, before the server calls ConnectNamedPipe, as on Windows.
// All instances of one name live in one process.
//
// Every WriteFile travels as one frame (a 4-byte length, then the bytes) on
// the stream, in byte and message pipes alike: a reader in message mode gets
// one message per read, a reader in byte mode reads the bytes as a stream.
// Nothing ever raises SIGPIPE. The security-attribute arguments are
// accepted and ignored.
//
// The process that serves a pipe name removes its socket file and the lock
// file beside it when the name's last instance closes; those of a server
// that was killed go when a process next serves a pipe or makes a named
// object in the run folder.
//
// Our additions: ConnectNamedPipe takes a time-out in place of overlapped
// I/O, SetPipeReadTimeout bounds ReadFile on a handle and SetPipeWriteTimeout
// bounds a WriteFile whose peer does not read.
#pragma once

#include "platform/base/Api.h"
#include "platform/base/Types.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Wait.h"

namespace plat {

struct OVERLAPPED;

// Open modes (CreateNamedPipe): the direction data flows from the server.
inline constexpr DWORD PIPE_ACCESS_INBOUND = 0x00000001;
inline constexpr DWORD PIPE_ACCESS_OUTBOUND = 0x00000002;
inline constexpr DWORD PIPE_ACCESS_DUPLEX = 0x00000003;
inline constexpr DWORD FILE_FLAG_FIRST_PIPE_INSTANCE = 0x00080000;
inline constexpr DWORD FILE_FLAG_WRITE_THROUGH = 0x80000000;
inline constexpr DWORD FILE_FLAG_OVERLAPPED = 0x40000000;  // accepted; I/O stays blocking

// Pipe modes.
inline constexpr DWORD PIPE_TYPE_BYTE = 0x00000000;
inline constexpr DWORD PIPE_TYPE_MESSAGE = 0x00000004;
inline constexpr DWORD PIPE_READMODE_BYTE = 0x00000000;
inline constexpr DWORD PIPE_READMODE_MESSAGE = 0x00000002;
inline constexpr DWORD PIPE_WAIT = 0x00000000;
inline constexpr DWORD PIPE_NOWAIT = 0x00000001;  // not offered
inline constexpr DWORD PIPE_ACCEPT_REMOTE_CLIENTS = 0x00000000;
inline constexpr DWORD PIPE_REJECT_REMOTE_CLIENTS = 0x00000008;
inline constexpr DWORD PIPE_UNLIMITED_INSTANCES = 255;

// WaitNamedPipe time-outs.
inline constexpr DWORD NMPWAIT_USE_DEFAULT_WAIT = 0x00000000;
inline constexpr DWORD NMPWAIT_WAIT_FOREVER = INFINITE;

// Access rights of a client handle.
inline constexpr DWORD GENERIC_READ = 0x80000000;
inline constexpr DWORD GENERIC_WRITE = 0x40000000;
inline constexpr DWORD GENERIC_ALL = 0x10000000;
inline constexpr DWORD FILE_READ_DATA = 0x0001;
inline constexpr DWORD FILE_WRITE_DATA = 0x0002;
inline constexpr DWORD FILE_WRITE_ATTRIBUTES = 0x0100;

// Creates an instance of a named pipe; it listens for a client at once.
// Returns INVALID_HANDLE_VALUE on failure: ERROR_INVALID_NAME (not a
// "\\.\pipe\" name), ERROR_INVALID_PARAMETER (bad modes, PIPE_NOWAIT, 0 or
// more than 255 instances), ERROR_PIPE_BUSY (maxInstances reached),
// ERROR_ACCESS_DENIED (FILE_FLAG_FIRST_PIPE_INSTANCE and the pipe exists, or
// the pipe's instances belong to another process).
PLAT_API HANDLE CreateNamedPipe(const char* name, DWORD openMode, DWORD pipeMode, DWORD maxInstances,
                                DWORD outBufferSize, DWORD inBufferSize, DWORD defaultTimeoutMs,
                                const void* securityAttributes = nullptr);

// Waits up to timeoutMs (INFINITE allowed) for a client on a server
// instance. TRUE when one connected. FALSE with ERROR_PIPE_CONNECTED when a
// client was already connected (a success for callers), ERROR_TIMEOUT on
// time-out, ERROR_INVALID_HANDLE for anything but a server instance.
PLAT_API BOOL ConnectNamedPipe(HANDLE pipe, DWORD timeoutMs = INFINITE);

// Ends the client's connection of a server instance (unread data is lost);
// the instance takes a client again after ConnectNamedPipe. FALSE with
// ERROR_PIPE_LISTENING when no client was connected, ERROR_INVALID_HANDLE.
PLAT_API BOOL DisconnectNamedPipe(HANDLE pipe);

// The process id of the client connected to a server instance (the process
// that opened the pipe). FALSE with ERROR_PIPE_NOT_CONNECTED when no client
// is connected, ERROR_INVALID_PARAMETER for a null out pointer,
// ERROR_INVALID_HANDLE for anything but a server instance.
PLAT_API BOOL GetNamedPipeClientProcessId(HANDLE pipe, ULONG* processId);

// Opens the client end of a pipe, as CreateFile does for a pipe name; the
// handle starts in byte read mode. Returns INVALID_HANDLE_VALUE on failure:
// ERROR_FILE_NOT_FOUND (no instance exists), ERROR_PIPE_BUSY (all instances
// are in use), ERROR_ACCESS_DENIED (access against the pipe's direction),
// ERROR_INVALID_NAME.
PLAT_API HANDLE CreateFileForPipe(const char* name, DWORD desiredAccess);

// Waits until an instance of the pipe can take a client (not reserving it).
// FALSE with ERROR_FILE_NOT_FOUND at once when no instance exists,
// ERROR_SEM_TIMEOUT on time-out. NMPWAIT_USE_DEFAULT_WAIT uses the server's
// default time-out.
PLAT_API BOOL WaitNamedPipe(const char* name, DWORD timeoutMs);

// Sets the read mode of a pipe handle (PIPE_READMODE_MESSAGE needs a message
// pipe); the collection arguments are ignored. FALSE with
// ERROR_INVALID_PARAMETER for a bad mode, ERROR_INVALID_HANDLE.
PLAT_API BOOL SetNamedPipeHandleState(HANDLE pipe, const DWORD* mode, const DWORD* maxCollectionCount = nullptr,
                                      const DWORD* collectDataTimeout = nullptr);

// Our addition: ReadFile (and the read of TransactNamedPipe) on this handle
// gives up after timeoutMs with ERROR_TIMEOUT; INFINITE, the default, waits
// forever. FALSE with ERROR_INVALID_HANDLE.
PLAT_API BOOL SetPipeReadTimeout(HANDLE pipe, DWORD timeoutMs);

// Our addition: WriteFile (and the write of TransactNamedPipe) on this
// handle gives up after timeoutMs with ERROR_TIMEOUT when the peer does not
// take the bytes; INFINITE, the default, waits forever. A message that could
// only be sent in part breaks the pipe. FALSE with ERROR_INVALID_HANDLE.
PLAT_API BOOL SetPipeWriteTimeout(HANDLE pipe, DWORD timeoutMs);

// Reads from a pipe. In message read mode one message per call; a buffer too
// small gives its first part with FALSE + ERROR_MORE_DATA and the rest comes
// next. In byte mode whatever has arrived, up to bytes. FALSE with
// ERROR_BROKEN_PIPE (peer gone), ERROR_TIMEOUT (read time-out, nothing lost),
// ERROR_PIPE_LISTENING / ERROR_PIPE_NOT_CONNECTED (server without client),
// ERROR_ACCESS_DENIED, ERROR_INVALID_HANDLE, ERROR_NOT_SUPPORTED (overlapped).
PLAT_API BOOL ReadFile(HANDLE file, void* buffer, DWORD bytes, DWORD* bytesRead, OVERLAPPED* overlapped = nullptr);

// Writes bytes as one message. FALSE with ERROR_NO_DATA (peer gone),
// ERROR_TIMEOUT (write time-out),
// ERROR_PIPE_LISTENING / ERROR_PIPE_NOT_CONNECTED, ERROR_ACCESS_DENIED,
// ERROR_INVALID_HANDLE, ERROR_NOT_SUPPORTED (overlapped).
PLAT_API BOOL WriteFile(HANDLE file, const void* buffer, DWORD bytes, DWORD* bytesWritten,
                        OVERLAPPED* overlapped = nullptr);

// Copies what can be read now without removing it; never waits. totalAvail
// counts all bytes waiting, leftThisMessage what remains of the current
// message after the copied part (0 for byte pipes). Any out argument may be
// null. FALSE with ERROR_BROKEN_PIPE (peer gone, nothing waiting), the
// not-connected errors of ReadFile, ERROR_INVALID_HANDLE.
PLAT_API BOOL PeekNamedPipe(HANDLE pipe, void* buffer, DWORD bytes, DWORD* bytesRead, DWORD* totalAvail,
                            DWORD* leftThisMessage);

// Writes one message and reads the reply, on a handle in message read mode.
// FALSE with ERROR_BAD_PIPE (not in message read mode), ERROR_PIPE_BUSY
// (unread data waiting), ERROR_MORE_DATA (reply longer than outSize), and
// the errors of ReadFile and WriteFile.
PLAT_API BOOL TransactNamedPipe(HANDLE pipe, const void* inBuffer, DWORD inSize, void* outBuffer, DWORD outSize,
                                DWORD* bytesRead, OVERLAPPED* overlapped = nullptr);

// Nothing is buffered on our side: TRUE for a pipe handle, FALSE with
// ERROR_INVALID_HANDLE otherwise.
PLAT_API BOOL FlushFileBuffers(HANDLE file);

}  // namespace plat
