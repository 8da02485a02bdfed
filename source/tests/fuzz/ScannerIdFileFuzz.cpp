// Fuzz target of the scanner id file: the bytes become the file that
// DAT_EXT_SCANNERINFOFILE names, read through the module's DS_Entry as a
// data source manager would send it, for a scanner id from the file's
// first byte and for one that the seeds name. The source runs under one
// state root of its own for the whole program: each root the process meets
// keeps its named objects until the process ends, and the first use of a
// root sweeps every object left in the shared-memory folder, so a root per
// input made the runs slower the more had gone before (most of the time).
#include "source/core/CTWAINDS_Vondra.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

extern "C" TW_UINT16 DS_Entry(TW_IDENTITY* origin, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, void* data);

namespace scanner_id_fuzz {

// The source's state root, made at the first input and removed at exit.
char g_root[] = "/tmp/korvane-scanner-id-fuzz-XXXXXX";

const char* SourceRoot() {
    static const bool made = [] {
        if (!mkdtemp(g_root)) std::abort();
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(g_root, ec);
        });
        return true;
    }();
    (void)made;
    return g_root;
}

}  // namespace scanner_id_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The file lies in the input's own root, as the driver made it.
    const char* root = std::getenv("KORVANE_ROOT");
    const std::string path = std::string(root ? root : "/tmp") + "/fuzz-scanner.id";
    setenv("KORVANE_ROOT", scanner_id_fuzz::SourceRoot(), 1);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);

    TW_IDENTITY app{};
    app.Id = 901;
    app.ProtocolMajor = 2;
    app.SupportedGroups = DG_CONTROL | DG_IMAGE;
    std::strcpy(app.ProductName, "Scanner Id Fuzz");
    std::vector<char> record(sizeof(tagTW_EXT_SCANNERINFO) + path.size() + 1, 0);
    std::memcpy(record.data() + sizeof(tagTW_EXT_SCANNERINFO), path.c_str(), path.size() + 1);
    for (TW_UINT16 id : {TW_UINT16{12}, static_cast<TW_UINT16>(size ? data[0] : 0)}) {
        const tagTW_EXT_SCANNERINFO info{id, 0, 0, 1};
        std::memcpy(record.data(), &info, sizeof info);
        DS_Entry(&app, DG_CONTROL, DAT_EXT_SCANNERINFOFILE_ID, MSG_SET, record.data());
        // The composed names stay terminated within their fields.
        if (std::memchr(CTWAINDS_Vondra::m_DvnIPIdentity.ProductName, 0, sizeof(TW_STR32)) == nullptr ||
            std::memchr(CTWAINDS_Vondra::m_ProductID, 0, sizeof CTWAINDS_Vondra::m_ProductID) == nullptr)
            std::abort();
    }
    std::remove(path.c_str());
    return 0;
}
