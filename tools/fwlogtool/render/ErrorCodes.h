// The error-code decoder: the class and text of an error-log code by the
// model's group and the user-interface language.
#pragma once

#include <cstdint>
#include <string>

namespace fwlogtool {

inline constexpr std::uint8_t kNoErrorText = 0xFF;

// The class of code (0 event, 1 temporary error, 2 hard error) in the table
// of the model's group; the row's text goes to LastErrorCodeText. 0xFF, with
// the text left as it was, for a model of no group or a code not in the table.
std::uint8_t LookupErrorCode(const char* model, std::int32_t code);

// The text of the last successful lookup (with its CR LF).
std::string& LastErrorCodeText();

// The group of a model (1-9), 0 for none.
int ErrorCodeGroup(const char* model);

}  // namespace fwlogtool
