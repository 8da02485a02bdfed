#include "tools/fwlogtool/Utilities.h"

#include <cstring>

namespace fwlogtool {

int CheckFileNameCharacters(std::string_view text) {
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7F || std::strchr("\\/:*?\"<>|", c)) return 1005;
    }
    return 0;
}

int HasWildcard(std::string_view text) { return text.find('?') != std::string_view::npos ? 1 : 0; }

void CopyStringToBuffer(std::string_view text, char* destination) {
    std::memcpy(destination, text.data(), text.size());
    destination[text.size()] = '\0';
}

const char* SerialBlockLetter(int block) {
    static const char* const kLetters[] = {"A", "B", "C", "D", "E", "F", "G", "H", "J", "K",
                                           "L", "M", "N", "P", "R", "T", "U", "V", "W", "Y"};
    return block >= 10 && block <= 29 ? kLetters[block - 10] : "Z";
}

}  // namespace fwlogtool
