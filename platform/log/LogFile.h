// Internal to the log layer: the one-line record files that the event log
// and the trace events are written to.
#pragma once

#include "platform/base/Types.h"

#include <string>
#include <string_view>
#include <vector>

namespace plat::log_detail {

// A field with '\\', tab, CR, LF and the other control bytes escaped, so no
// text can break the one-record-per-line, tab-separated format.
std::string EscapeField(std::string_view text);
// The reverse; false for a malformed escape.
bool UnescapeField(std::string_view field, std::string* out);

std::string HexEncode(const void* data, size_t size);
bool HexDecode(std::string_view hex, std::vector<uint8_t>* out);

// The current UTC time, "2024-05-01T12:34:56.789Z".
std::string NowUtcText();

// Appends one whole line to a file with a single locked O_APPEND write, so
// writers in several processes never interleave inside a record. Returns a
// Win32 error code (ERROR_SUCCESS when written).
DWORD AppendLine(const std::string& path, const std::string& line);

// The tab-separated fields of every line of a file (none when missing).
std::vector<std::vector<std::string_view>> SplitLines(const std::string& content);
std::string ReadWholeFile(const std::string& path);

bool ParseUnsigned(std::string_view text, uint64_t* out, int base = 10);

}  // namespace plat::log_detail
