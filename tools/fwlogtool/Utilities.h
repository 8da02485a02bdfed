// Small text helpers of the collector.
#pragma once

#include <cstddef>
#include <string_view>

namespace fwlogtool {

// 1005 when a byte of text is not allowed in a long file name (wildcards,
// path separators, colons, quotes, < > | and control characters), else 0.
int CheckFileNameCharacters(std::string_view text);
// 1 when text contains "?", else 0.
int HasWildcard(std::string_view text);
// Copies text with its terminating zero into a buffer the caller sized.
void CopyStringToBuffer(std::string_view text, char* destination);
// The letter of a serial number's hundred-thousands block (10 "A" .. 29 "Y",
// without I, O, Q, S and X); "Z" for any other number.
const char* SerialBlockLetter(int block);

}  // namespace fwlogtool
