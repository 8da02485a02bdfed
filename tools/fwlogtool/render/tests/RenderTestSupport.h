// What the renderer tests share: images built from (address, value) pokes
// and the check that expected lines appear in a text in their order.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace fwlogtool::rendertest {

struct Poke {
    std::size_t at;
    std::uint8_t value;
};

inline std::vector<std::uint8_t> Image(std::size_t size, std::initializer_list<Poke> pokes) {
    std::vector<std::uint8_t> image(size, 0);
    for (const Poke& p : pokes) image.at(p.at) = p.value;
    return image;
}

// The text's lines, split at CR LF.
inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find("\r\n", at);
        if (end == std::string::npos) {
            lines.push_back(text.substr(at));
            break;
        }
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

// Every expected line is a whole line of text, each after the one before.
inline ::testing::AssertionResult InOrder(const std::string& text, const std::vector<std::string>& expected) {
    const std::vector<std::string> lines = Lines(text);
    std::size_t at = 0;
    for (const std::string& want : expected) {
        while (at < lines.size() && lines[at] != want) ++at;
        if (at == lines.size()) return ::testing::AssertionFailure() << "missing or out of order: \"" << want << "\"\n" << text;
        ++at;
    }
    return ::testing::AssertionSuccess();
}

inline bool HasLineStarting(const std::string& text, const std::string& start) {
    for (const std::string& line : Lines(text))
        if (line.rfind(start, 0) == 0) return true;
    return false;
}

}  // namespace fwlogtool::rendertest
