// Fuzz target for the readers of the keyword flows' definition files: the
// first byte chooses the reader (keyword definitions, extraction-word
// definitions, pattern settings), the rest is the file. Each reader must
// answer one of its codes, read nothing outside what it allocated, and
// leave nothing behind once its release has run: the driver counts the
// engine allocator's blocks held after each input (FuzzHeldBlocks.h).
#include "ocr/KeyWord/ExtractRecords.h"
#include "ocr/KeyWord/ExtractWordFile.h"
#include "ocr/KeyWord/KeywordPage.h"
#include "ocr/KeyWord/KeywordSpec.h"
#include "ocr/base/tests/FuzzHeldBlocks.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void Fail(const char* what) {
    std::fprintf(stderr, "definition fuzz: %s\n", what);
    std::abort();
}

const std::string& Path() {
    static const std::string path = [] {
        char name[] = "/tmp/kvr-definition-fuzz-XXXXXX";
        const int fd = mkstemp(name);
        if (fd < 0) Fail("no temporary file");
        close(fd);
        return std::string(name);
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    std::FILE* f = std::fopen(Path().c_str(), "wb");
    if (!f) return 0;
    if (size > 1) std::fwrite(data + 1, 1, size - 1, f);
    std::fclose(f);
    switch (data[0] % 3) {
    case 0: {
        KeywordWork work{};
        int32_t count = 0;
        KeywordDataSpec* data_specs = nullptr;
        const int rc = read_keyword_file(Path().c_str(), &work, &count, &data_specs);
        if (rc != 0 && rc != 0x10000 && rc != 0x10001) Fail("keyword file code");
        if (rc == 0 && (count != work.spec_count || count <= 0)) Fail("keyword count");
        free_keyword_work(&work);
        break;
    }
    case 1: {
        YOBLOCR_KEYWORD* defs = nullptr;
        int32_t count = 0;
        const int rc = ext_ReadExtractWord(Path().c_str(), &defs, &count);
        if (rc != 0 && rc != 0x10000 && rc != 0x10001) Fail("extraction-word file code");
        ext_FreeKeyWord(defs, count);
        break;
    }
    default: {
        PatternProperties props{};
        if (read_pattern_properties(Path().c_str(), &props) != 1) Fail("settings file not read");
        break;
    }
    }
    return 0;
}
