// Fuzz target for the profile archive readers: the input is an archive. Its
// header is read, then it is extracted into an empty folder. A refused archive
// leaves the folder empty; an accepted one leaves only plain files in it, and
// nothing is ever written beside the folder.
#include "companions/profiletools/ProfileArchive.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {
void Fail(const char* what) {
    std::fprintf(stderr, "archive fuzz: %s\n", what);
    std::abort();
}
size_t Count(const fs::path& dir) {
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++n;
    return n;
}
std::u16string U(const std::string& s) { return std::u16string(s.begin(), s.end()); }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* state = std::getenv("KORVANE_ROOT");
    const fs::path root = (state ? fs::path(state) : fs::temp_directory_path()) / ("kda_fuzz_" + std::to_string(::getpid()));
    fs::remove_all(root);
    const fs::path box = root / "box";
    const fs::path target = box / "target";
    fs::create_directories(target);
    const fs::path archive = root / "in.kda";
    {
        std::ofstream out(archive, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    profiletools::ArchiveInfo info;
    profiletools::ReadArchiveInfo(U(archive.string()), info);
    const int rc = profiletools::ExtractProfileArchive(U(archive.string()), U(target.string()));
    if (rc != profiletools::PTR_SUCCESS && Count(target) != 0) Fail("a refused archive left files behind");
    for (const auto& e : fs::directory_iterator(target))
        if (!e.is_regular_file()) Fail("extraction made something other than a file");
    if (Count(box) != 1) Fail("extraction wrote beside its folder");
    fs::remove_all(root);
    return 0;
}
