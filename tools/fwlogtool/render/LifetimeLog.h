// The lifetime log: one line (two for dated entries) per counter, labelled
// from the model's label table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fwlogtool {

inline constexpr std::size_t kLifetimeLogSize = 256;

// Replaces text with the "Lifetime Log" section of the log (size bytes of
// it); entries past the end of a short log are left out and said damaged.
void FormatLifetimeLog(const char* model, const std::uint8_t* log, std::size_t size, std::string& text);

// The label table of a model (1-10), 0 when it has none.
int LifetimeLabelTable(const char* model);

}  // namespace fwlogtool
