// Archive bytes written record by record, for the archive tests.
#pragma once

#include "companions/profiletools/ProfileArchive.h"

#include <cstdint>
#include <string>

namespace profiletools::test {

// Builds archive bytes record by record, for archives no export would write.
struct ArchiveBytes {
    // 2020-01-01 as FILETIME ticks.
    static constexpr uint64_t kSomeTime = 132223104000000000ull;
    std::string bytes;
    ArchiveBytes& Raw(const std::string& b) {
        bytes += b;
        return *this;
    }
    ArchiveBytes& Header(uint16_t kind, uint16_t id, uint16_t type, uint16_t count) {
        for (uint16_t v : {kind, id, type, count}) {
            bytes.push_back(static_cast<char>(v & 0xFF));
            bytes.push_back(static_cast<char>(v >> 8));
        }
        return *this;
    }
    ArchiveBytes& Text(uint16_t kind, uint16_t id, const std::string& t) {
        Header(kind, id, 9, static_cast<uint16_t>(t.size() + 1));
        for (char c : t) bytes += std::string{c, '\0'};
        bytes += std::string(2, '\0');
        return *this;
    }
    ArchiveBytes& U64(uint16_t id, uint64_t v) {
        Header(2, id, 5, 1);
        for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<char>(v >> (8 * i)));
        return *this;
    }
    ArchiveBytes& Start() { return Text(1, 1, "KDAR").Text(1, 2, "0.0.0"); }
    // The start of a TWAIN archive of a driver version.
    ArchiveBytes& Start(const std::string& driverVersion) {
        Start().Text(1, 4, driverVersion).Header(1, 5, 10, 1);
        return Raw(std::string("\x02\0\0\0", 4));
    }
    // A file with its six properties, as the exporter writes them.
    ArchiveBytes& File(const std::string& name, const std::string& content) {
        Text(2, KDA_FILE_NAME, name).U64(KDA_FILE_SIZE, content.size());
        U64(KDA_FILE_CREATION, kSomeTime).U64(KDA_FILE_LAST_WRITE, kSomeTime).U64(KDA_FILE_LAST_ACCESS, kSomeTime);
        Header(2, KDA_FILE_ATTRIBUTES, 10, 1).Raw(std::string("\x20\0\0\0", 4));
        Header(3, 0, 0, 0);
        bytes += content;
        return *this;
    }
    ArchiveBytes& End() { return Header(4, 0, 0, 0); }
};

}  // namespace profiletools::test
