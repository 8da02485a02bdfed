/*
 * Settles on one model id by parsing a text list of models and, only when that list does not hold
 * exactly one entry, asking the Windows still-image service which scanners are attached. Exactly
 * one device must then be present, and its description must equal a listed name character for
 * character; the first such entry wins. Nothing is cached, so each call reads the file afresh.
 */
#include "source/core/InstalledScanner.h"

#include "platform/base/Text.h"
#include "platform/config/FileStore.h"
#include "platform/sti/Sti.h"

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace twsource {
namespace {

// The "id,name" lines of the scanner id file (';' starts a comment).
std::vector<std::pair<std::uint16_t, std::string>> Models(const std::string& idFile) {
    std::vector<std::pair<std::uint16_t, std::string>> models;
    std::string text;
    // An unreadable file gives an empty list, which ends in false from FindInstalledScanner.
    if (plat::config::ReadWholeFile(idFile, text, 1 << 20) != 0) return models;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        // Steps past the newline; for a last line without one, this exceeds the text size and ends
        // the loop.
        at = end + 1;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        const size_t comma = line.find(',');
        if (line.empty() || line[0] == ';' || comma == std::string::npos) continue;
        std::string name = line.substr(comma + 1);
        if (const size_t next = name.find(','); next != std::string::npos) name.erase(next);
        // "7,ModelX,more" gives id 7 and name "ModelX": strtol stops at the first comma and a
        // second comma ends the name. The cast keeps the low 16 bits.
        models.emplace_back(static_cast<std::uint16_t>(std::strtol(line.c_str(), nullptr, 10)), name);
    }
    return models;
}

// The device descriptions of the attached scanners.
std::vector<std::string> AttachedScanners() {
    std::vector<std::string> names;
    plat::IStillImage* sti = nullptr;
    if (StiCreateInstanceW(nullptr, plat::STI_VERSION, &sti, nullptr) != plat::STI_OK || !sti) return names;
    plat::DWORD count = 0;
    void* list = nullptr;
    if (sti->GetDeviceList(plat::StiDeviceTypeScanner, 0, &count, &list) == plat::STI_OK && list) {
        const auto* entries = static_cast<const plat::STI_DEVICE_INFORMATIONW*>(list);
        // A device without a description is still added, as an empty name, so it counts when the
        // caller checks for exactly one scanner.
        for (plat::DWORD i = 0; i < count; ++i)
            names.push_back(entries[i].pszDeviceDescription ? plat::Utf16ToUtf8(entries[i].pszDeviceDescription) : "");
    }
    // The names are UTF-8 copies by now, so the list can go.
    plat::StiFreeBuffer(list);
    sti->Release();
    return names;
}

}  // namespace

bool FindInstalledScanner(const std::string& idFile, std::uint16_t& scannerId) {
    const auto models = Models(idFile);
    if (models.size() == 1) {
        scannerId = models.front().first;
        return true;
    }
    const std::vector<std::string> attached = AttachedScanners();
    if (attached.size() != 1) return false;
    for (const auto& [id, name] : models) {
        if (name == attached.front()) {
            scannerId = id;
            return true;
        }
    }
    return false;
}

}  // namespace twsource
