// The guide's error-type code: the four code bytes of an error form folded
// into one 32-bit code per model group, the key of the error's message
// ("%08x") and the context number of its help topic. Device states that are
// no errors fold to 0. Also the check that a product is one the guide knows.
#pragma once

#include <cstdint>
#include <string>

namespace fixguide {

// A product name and its prefix tests.
class RztDeviceID {
public:
    explicit RztDeviceID(std::string name) : name_(std::move(name)) {}
    // Whether the name begins with prefix (case-sensitive).
    bool IsModel(const char* prefix) const;

private:
    std::string name_;
};

enum class CodeGroup { A, B, C };

// The model group of a product name (B's prefixes tested first, then A's).
CodeGroup GroupOf(const std::string& productName);

// Whether the product name begins with one of the supported models' names.
bool IsSupportedModel(const std::string& productName);

// The error-type code of a 288-byte error form. Bytes 20-22 (errorClass,
// asc, ascq) of the record are cleared in place when its state is no error;
// the code is then 0.
uint32_t ComputeErrorType(const std::string& productName, uint8_t* record);

// The message key of a code: eight lower-case hex digits.
std::string ErrorTypeKey(uint32_t code);

}  // namespace fixguide
