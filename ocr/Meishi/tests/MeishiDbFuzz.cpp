// Fuzz target for the card database reader: the input is the file. The
// reader must answer one of its codes, read nothing outside what it
// allocated, and leave nothing behind once its release has run: the driver
// counts the engine allocator's blocks held after each input
// (FuzzHeldBlocks.h).
#include "ocr/Meishi/MeishiMatch.h"
#include "ocr/base/tests/FuzzHeldBlocks.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void Fail(const char* what) {
    std::fprintf(stderr, "card database fuzz: %s\n", what);
    std::abort();
}

const std::string& Path() {
    static const std::string path = [] {
        char name[] = "/tmp/kvr-meishi-fuzz-XXXXXX";
        const int fd = mkstemp(name);
        if (fd < 0) Fail("no temporary file");
        close(fd);
        return std::string(name);
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::FILE* f = std::fopen(Path().c_str(), "wb");
    if (!f) return 0;
    if (size > 0) std::fwrite(data, 1, size, f);
    std::fclose(f);
    YOBLOCR_KEYWORD* entries = nullptr;
    int32_t count = 0;
    MatchScore* scores = nullptr;
    const int rc = mis_ReadMeishiDB(Path().c_str(), &entries, &count, &scores);
    if (rc != 0 && rc != kMeishiDbBad && rc != kMeishiNoMemory) Fail("database code");
    if (rc == 0) {
        if (count <= 0) Fail("entry count");
        match_score_entries(entries, count, scores);
        for (int32_t e = 0; e < count; ++e)
            if (entries[e].item_count > 0 && !scores[e].weights) Fail("weights");
    }
    mis_FreeMeishiDB(entries, count, scores);
    return 0;
}
