#include "platform/module/ModuleFiles.h"

#include "platform/base/Paths.h"
#include "platform/base/Text.h"
#include "platform/module/Module.h"

#include <elf.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace plat {

namespace fs = std::filesystem;

std::string MapModuleName(std::string_view windowsName) {
    std::string path = ToNativePath(windowsName);
    const size_t slash = path.find_last_of('/');
    const size_t baseStart = slash == std::string::npos ? 0 : slash + 1;
    const std::string_view base(path.data() + baseStart, path.size() - baseStart);
    if (base.empty()) return path;

    const size_t dot = base.find_last_of('.');
    if (dot == std::string_view::npos || dot == 0) return path + ".so";  // Windows appends ".dll"
    const std::string_view ext = base.substr(dot);
    const std::string stem = path.substr(0, baseStart + dot);
    if (ext == ".") return stem;  // "name." means: no extension
    if (EqualsNoCase(ext, ".dll")) return stem + ".so";
    if (EqualsNoCase(ext, ".exe")) return stem;
    return path;
}

namespace module_detail {

std::string FindInFolder(const std::string& folder, const std::string& fileName) {
    if (fileName.empty()) return {};
    const std::string exact = JoinPath(folder.empty() ? "." : folder, fileName);
    if (FileExists(exact)) return exact;
    std::error_code ec;
    std::vector<std::string> matches;
    for (fs::directory_iterator it(folder.empty() ? "." : folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (EqualsNoCase(name, fileName) && it->is_regular_file(ec)) matches.push_back(it->path().string());
    }
    if (matches.empty()) return {};
    std::sort(matches.begin(), matches.end());  // the same choice on every run
    return matches.front();
}

std::string AbsolutePath(const std::string& path) {
    std::error_code ec;
    fs::path p = fs::absolute(fs::path(path), ec);
    if (ec) return path;
    return p.lexically_normal().string();
}

namespace {
template <class T>
bool ReadAt(std::ifstream& f, uint64_t offset, T* out, size_t count = 1) {
    f.seekg(static_cast<std::streamoff>(offset));
    f.read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(sizeof(T) * count));
    return static_cast<bool>(f);
}
}  // namespace

std::vector<std::string> NeededLibraries(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    Elf64_Ehdr eh{};
    if (!f || !ReadAt(f, 0, &eh)) return {};
    if (std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS64) return {};
    if (eh.e_phentsize != sizeof(Elf64_Phdr) || eh.e_phnum == 0 || eh.e_phnum > 512) return {};

    std::vector<Elf64_Phdr> ph(eh.e_phnum);
    if (!ReadAt(f, eh.e_phoff, ph.data(), ph.size())) return {};
    const auto dynIt = std::find_if(ph.begin(), ph.end(), [](const Elf64_Phdr& p) { return p.p_type == PT_DYNAMIC; });
    if (dynIt == ph.end() || dynIt->p_filesz > (1u << 20)) return {};

    std::vector<Elf64_Dyn> dyn(dynIt->p_filesz / sizeof(Elf64_Dyn));
    if (dyn.empty() || !ReadAt(f, dynIt->p_offset, dyn.data(), dyn.size())) return {};
    uint64_t strtabAddr = 0, strtabSize = 0;
    std::vector<uint64_t> neededOffsets;
    for (const auto& d : dyn) {
        if (d.d_tag == DT_NULL) break;
        if (d.d_tag == DT_STRTAB) strtabAddr = d.d_un.d_ptr;
        if (d.d_tag == DT_STRSZ) strtabSize = d.d_un.d_val;
        if (d.d_tag == DT_NEEDED) neededOffsets.push_back(d.d_un.d_val);
    }
    if (neededOffsets.empty() || strtabSize == 0 || strtabSize > (16u << 20)) return {};

    // The string table is given as a virtual address: find the file offset
    // through the load segment that holds it.
    uint64_t strtabOffset = 0;
    bool found = false;
    for (const auto& p : ph) {
        if (p.p_type == PT_LOAD && strtabAddr >= p.p_vaddr && strtabAddr - p.p_vaddr < p.p_filesz) {
            strtabOffset = p.p_offset + (strtabAddr - p.p_vaddr);
            found = true;
            break;
        }
    }
    if (!found) return {};
    std::string strtab(strtabSize, '\0');
    if (!ReadAt(f, strtabOffset, strtab.data(), strtab.size())) return {};

    std::vector<std::string> names;
    for (uint64_t off : neededOffsets) {
        if (off >= strtab.size()) continue;
        names.emplace_back(strtab.c_str() + off);
    }
    return names;
}

}  // namespace module_detail
}  // namespace plat
