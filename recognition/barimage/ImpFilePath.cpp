// File name services: suffix tests and replacement, the file name of a path
// and unique temporary file and folder names.
#include "recognition/barimage/ImpFile.h"

#include "platform/base/Paths.h"
#include "recognition/barimage/ImpStatus.h"
#include "recognition/barimage/ImpUtility.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <strings.h>

namespace {

constexpr int kTempTries = 1024;
// Holds the result of GetFname when the caller passes no buffer. Each such call overwrites it, so
// a caller that keeps the name must copy it first.
char g_fname[260];

// Position of the extension's dot in path, or its end when there is none.
size_t ExtensionAt(const char* path) {
    // The scan runs backwards and stops at a separator, so a dot in a folder name does not count:
    // for "a.b/c" it breaks at the slash and the result is 5, the full length.
    const size_t n = std::strlen(path);
    for (size_t i = n; i > 0; --i) {
        const char c = path[i - 1];
        if (c == '/' || c == '\\' || c == ':') break;
        if (c == '.') return i - 1;
    }
    return n;
}

size_t NameAt(const char* path) {
    const size_t n = std::strlen(path);
    for (size_t i = n; i > 0; --i)
        if (path[i - 1] == '/' || path[i - 1] == '\\' || path[i - 1] == ':') return i;
    return 0;
}

// A text that does not fit is still copied, cut and terminated, but the result is 0. The
// terminator needs a byte too, so a text of exactly size characters counts as cut.
int CopyCut(char* out, unsigned int size, const std::string& text) {
    std::snprintf(out, size, "%s", text.c_str());
    return text.size() < size ? 1 : 0;
}

// Makes a unique name and creates it (a file or a folder); 0 or a status.
DWORD MakeTemp(char* out, unsigned int size, const char* ext, const char* folder, const char* prefix, bool directory,
               bool keep) {
    if (out == nullptr || size < 14) return IMP_E_PARAM;
    std::string base = (folder != nullptr && *folder != '\0') ? std::string(folder) : plat::GetTempPath();
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    if (base.empty()) return IMP_E_SELECTOR;
    char pre[4] = "PHX";
    // The prefix overwrites the default letters one by one, so "AB" gives "ABX", and characters
    // after the third are ignored.
    if (prefix != nullptr)
        for (int i = 0; i < 3 && prefix[i] != '\0'; ++i) pre[i] = prefix[i];
    std::string extension = ".TMP";
    if (ext != nullptr && ext[0] == '.') extension.assign(ext, std::min<size_t>(std::strlen(ext), 4));
    imp_srand(static_cast<int>(std::time(nullptr)));
    for (int t = 0; t < kTempTries; ++t) {
        const unsigned r1 = static_cast<unsigned>(imp_rand());
        const unsigned r2 = static_cast<unsigned>(imp_rand());
        char name[300];
        // The mask keeps 20 bits, which is exactly five hex digits: r1 = 0x7FFF and r2 = 1 give
        // 0xFFFF, written as 0ffff.
        std::snprintf(name, sizeof name, "%s/%s%05x%s", base.c_str(), pre, (2 * r1 + r2) & 0xFFFFFu, extension.c_str());
        std::snprintf(out, size, "%s", name);
        std::error_code ec;
        if (directory) {
            // A folder that already exists makes create_directory return false without setting ec,
            // so the return value has to be tested as well.
            if (std::filesystem::create_directory(out, ec) && !ec) return 0;
            continue;
        }
        std::FILE* f = std::fopen(out, "wx");  // only when the name is free
        if (f == nullptr) continue;
        std::fclose(f);
        // Without keep the caller gets only a name; the file existed just long enough to show that
        // it could be created.
        if (!keep) std::remove(out);
        return 0;
    }
    return IMP_E_SELECTOR;
}

}  // namespace

int ImpFilePath::Suffix(const char* path, const char* ext) {
    if (path == nullptr || ext == nullptr || ext[0] != '.') return 0;
    const size_t at = ExtensionAt(path);
    return strcasecmp(path + at, ext) == 0 ? 1 : 0;
}

// The new suffix is appended as given, so an empty ext strips the old one. A path without an
// extension simply gets ext added.
int ImpFilePath::ReplaceSuffix(char* out, unsigned int size, const char* path, const char* ext) {
    if (out == nullptr || size == 0 || path == nullptr || ext == nullptr) return 0;
    const std::string text = std::string(path, ExtensionAt(path)) + ext;
    return CopyCut(out, size, text);
}

int ImpFilePath::ReplaceSuffix(char* path, unsigned int size, const char* ext) {
    if (path == nullptr) return 0;
    const std::string copy = path;
    return ReplaceSuffix(path, size, copy.c_str(), ext);
}

const char* ImpFilePath::GetFname(const char* path, char* out, unsigned int size) {
    if (out == nullptr || size == 0) {
        out = g_fname;
        size = sizeof g_fname;
    }
    CopyCut(out, size, path != nullptr ? std::string(path + NameAt(path)) : std::string());
    return out;
}

DWORD ImpFilePath::MakeTempPath(char* out, unsigned int size, const char* ext, int keep, const char* folder,
                                const char* prefix) {
    return MakeTemp(out, size, ext, folder, prefix, false, keep != 0);
}

// There is no keep argument here: on success the folder exists and is the caller's to remove.
DWORD ImpFilePath::MakeTempDirectory(char* out, unsigned int size, const char* ext, const char* folder,
                                     const char* prefix) {
    return MakeTemp(out, size, ext, folder, prefix, true, true);
}
