// Small dictionary files made by a test: management, dictionary,
// category-index and reduction files in the engine's formats, with the
// codes and features a test chooses.
#pragma once

#include "platform/testsupport/TestSupport.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ocrtest {

inline void PutU16(std::string& s, uint16_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>(v >> 8);
}
inline void PutU32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A management file: the keyword line, MOJI_NUM and the given extra lines.
inline std::string ManagementText(const char* keyword, int count, const std::string& extra = "") {
    return std::string(keyword) + "\n" + "MOJI_NUM " + std::to_string(count) + "\n" + extra;
}

// A dictionary file: header keyword, then one 306-byte record per code whose
// features are filled from the code.
inline std::string DictionaryBytes(const char* keyword, const std::vector<uint16_t>& codes, size_t trailing = 0) {
    std::string s(keyword);
    s.resize(16, '\0');
    for (uint16_t code : codes) {
        PutU16(s, code);
        for (int i = 0; i < 16; ++i) s += static_cast<char>((code + i) & 0x7F);
        for (int i = 0; i < 288; ++i) s += static_cast<char>((code * 3 + i) % 58);
    }
    s.append(trailing, '\x55');
    return s;
}

// A category index: 16 sections of W words and bucket width B.
inline std::string CategoryIndexBytes(uint16_t words, uint16_t width, int sections = 16) {
    std::string s;
    for (int sec = 0; sec < sections; ++sec) {
        PutU16(s, words);
        PutU16(s, width);
        for (int t = 0; t < 2; ++t)
            for (int b = 0; b < 256 / width; ++b)
                for (int w = 0; w < words; ++w) PutU32(s, static_cast<uint32_t>(sec << 16 | t << 12 | b << 4 | w));
    }
    return s;
}

// A reduction table: 4608 big-endian values i - 2000.
inline std::string ReductionBytes(size_t values = 4608) {
    std::string s;
    for (size_t i = 0; i < values; ++i) {
        const uint16_t v = static_cast<uint16_t>(static_cast<int16_t>(i) - 2000);
        s += static_cast<char>(v >> 8);
        s += static_cast<char>(v & 0xFF);
    }
    return s;
}

// The eight files of a small dictionary set in a folder, with the names the
// orientation plug-in passes.
struct DictionaryFolder {
    std::string dir;
    std::vector<std::string> paths;  // the eight, in loader order

    explicit DictionaryFolder(const std::vector<uint16_t>& basic = {0x8250, 0x8250, 0x8260},
                              const std::vector<uint16_t>& user1 = {0x41}, const std::vector<uint16_t>& user2 = {})
        : dir(plat::test::MakeTempDir("dic")) {
        const char* names[8] = {"3all_reduceM.evc", "3all_reduceM.cix", "3all_reduceM.dic", "3all_reduceM.mag",
                                "USER1.dic",        "USER1.mag",        "USER2.dic",        "USER2.mag"};
        for (const char* n : names) paths.push_back(dir + "/" + n);
        Write(0, ReductionBytes());
        Write(1, CategoryIndexBytes(2, 2));
        Write(2, DictionaryBytes("BASICDICFILE", basic));
        Write(3, ManagementText("BASICKANRIFILE", static_cast<int>(basic.size()), "KANJI 0 3\n"));
        Write(4, DictionaryBytes("USERDICFILE30", user1));
        Write(5, ManagementText("USERKANRIFILE", static_cast<int>(user1.size())));
        Write(6, DictionaryBytes("USERDICFILE30", user2));
        Write(7, ManagementText("USERKANRIFILE", static_cast<int>(user2.size())));
    }
    void Write(int i, const std::string& bytes) const { plat::test::WriteFile(paths[i], bytes); }
    std::vector<const char*> Pointers() const {
        std::vector<const char*> p;
        for (const auto& s : paths) p.push_back(s.c_str());
        return p;
    }
};

}  // namespace ocrtest
