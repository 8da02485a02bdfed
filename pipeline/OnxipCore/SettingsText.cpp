// Line rules of the .onxs settings files.
#include "pipeline/OnxipCore/SettingsText.h"

#include "pipeline/include/OnxLog.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace onxip::core {

bool ReadSettingsFile(const std::string& path, std::string* text) {
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) return false;
    *text = buffer.str();
    return true;
}

std::vector<std::string> SplitSettingsLine(std::string_view line) {
    static constexpr std::string_view kBlanks = " \t\r\n";
    std::vector<std::string> pieces;
    size_t pos = 0;
    for (;;) {
        size_t bar = line.find('|', pos);
        std::string_view piece = line.substr(pos, bar == std::string_view::npos ? std::string_view::npos : bar - pos);
        const size_t first = piece.find_first_not_of(kBlanks);
        if (first == std::string_view::npos) {
            piece = {};
        } else {
            piece = piece.substr(first, piece.find_last_not_of(kBlanks) - first + 1);
        }
        pieces.emplace_back(piece);
        if (bar == std::string_view::npos) break;
        pos = bar + 1;
    }
    return pieces;
}

bool IsHexNumber(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text) {
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!hex) return false;
    }
    return true;
}

uint32_t ParseHex(const std::string& text) { return static_cast<uint32_t>(std::strtoul(text.c_str(), nullptr, 16)); }

int32_t ParseDec(const std::string& text) { return static_cast<int32_t>(std::strtol(text.c_str(), nullptr, 10)); }

bool ApplyLogSetting(const std::vector<std::string>& pieces) {
    if (pieces.size() < 2) return false;
    if (pieces[0] == "LogMask") {
        OnxLogSetMask(ParseHex(pieces[1]));
        return true;
    }
    if (pieces[0] == "LogSize") {
        OnxLogSetFileSizeMB(ParseDec(pieces[1]));
        return true;
    }
    return false;
}

}  // namespace onxip::core
