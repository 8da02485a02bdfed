#include "tools/gammaedit/GammaPatternFile.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

namespace gammaedit {

namespace {

// A pattern file is a few kilobytes; anything far larger is not one.
constexpr std::streamsize kMaxFileBytes = 1 << 20;

}  // namespace

GammaPattern IdentityPattern() {
    GammaPattern p{};
    for (int i = 0; i < 256; ++i) p[i] = i;
    return p;
}

std::string GammaPatternText(const GammaPattern& pattern) {
    std::string text = "256,256,\n";
    int count = 0;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        char digits[16];
        const int n = std::snprintf(digits, sizeof digits, "%d", pattern[i]);
        text.append(digits, static_cast<std::size_t>(n));
        if (i + 1 < pattern.size()) text += ", ";
        count += n + 2;
        if (count >= 60) {
            text += '\n';
            count = 0;
        }
    }
    return text;
}

bool WriteGammaPatternFile(const std::string& path, const GammaPattern& pattern) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    const std::string text = GammaPatternText(pattern);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    return static_cast<bool>(out);
}

int ReadGammaPatternFile(const std::string& path, GammaPattern& pattern) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return kGammaReadFile;
    std::vector<char> bytes;
    char chunk[4096];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        bytes.insert(bytes.end(), chunk, chunk + in.gcount());
        if (static_cast<std::streamsize>(bytes.size()) > kMaxFileBytes) return kGammaReadFormat;
    }
    std::size_t at = 0;
    // The next byte that is not skipped: -1 at the end, -2 for a byte the
    // format does not allow.
    auto next = [&]() -> int {
        while (at < bytes.size()) {
            const auto b = static_cast<unsigned char>(bytes[at++]);
            if (b <= 0x20) continue;
            if (b >= 0x80 || !((b >= '0' && b <= '9') || b == ',')) return -2;
            return b;
        }
        return -1;
    };
    // The header: two tokens of at most four characters, "256,".
    for (int t = 0; t < 2; ++t) {
        std::string token;
        for (;;) {
            const int b = next();
            if (b == -1) return kGammaReadFile;
            if (b == -2) return kGammaReadFormat;
            token += static_cast<char>(b);
            if (token.size() > 4) return kGammaReadFormat;
            if (b == ',') break;
        }
        if (token.size() < 4 || token.compare(token.size() - 4, 3, "256") != 0) return kGammaReadFormat;
    }
    // The values: a token ends at a comma or at the end of the file.
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        int value = 0, length = 0;
        for (;;) {
            const int b = next();
            if (b == -1) break;
            if (b == -2) return kGammaReadFormat;
            if (++length > 4) return kGammaReadFormat;
            if (b == ',') break;
            value = value * 10 + (b - '0');
        }
        pattern[i] = value;
        if (value > 255) return kGammaReadRange;
    }
    return kGammaReadOk;
}

}  // namespace gammaedit
