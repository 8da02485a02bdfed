// The module table: one record per module that this layer has handed out a
// handle for, reference counted as the Windows loader counts its modules.

#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/base/Text.h"
#include "platform/module/Module.h"
#include "platform/module/ModuleFiles.h"

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string_view>
#include <vector>

namespace plat {
namespace {

using namespace module_detail;

constexpr int kOpenFlags = RTLD_NOW | RTLD_LOCAL;

// A record either holds one reference on its object (dl), taken by
// LoadLibrary, or none: a record that GetModuleHandle made for a module that
// something else brought in only borrows it and is checked to be still
// loaded whenever it is used.
struct ModuleRecord {
    HMODULE handle = nullptr;
    void* dl = nullptr;               // our one reference on the object; null when borrowed
    const link_map* map = nullptr;    // the object itself, to tell its own exports
    std::string path;                 // absolute path, as GetModuleFileName gives it
    int loadCount = 0;                // LoadLibrary references not yet freed
    bool isProgram = false;           // never unloaded
    bool dataFile = false;
    DllMainProc dllMain = nullptr;    // set when DllMain got DLL_PROCESS_ATTACH
    std::vector<void*> preloaded;     // dependencies loaded from the module's folder
};

// The loader lock: recursive, since DllMain may call back into the layer
// (GetModuleFileName of its own handle, or loading a further module).
struct ModuleTable {
    std::recursive_mutex lock;
    std::map<uintptr_t, std::unique_ptr<ModuleRecord>> records;
    uintptr_t nextId = 1;
    HMODULE program = nullptr;
};

ModuleTable& Table() {
    static ModuleTable* table = new ModuleTable;  // lives to process exit, used from any module's exit code
    return *table;
}

// Handles are never reused: an old handle stays invalid. A data-file handle
// has its low bit set, as on Windows.
HMODULE NewHandle(ModuleTable& t, bool dataFile) {
    uintptr_t v = (t.nextId++ << 16) | (dataFile ? 1u : 0u);
    return reinterpret_cast<HMODULE>(v);
}

const link_map* LinkMapOf(void* dl) {
    link_map* map = nullptr;
    if (!dl || dlinfo(dl, RTLD_DI_LINKMAP, &map) != 0) return nullptr;
    return map;
}

// A borrowed record is alive while its object is still loaded at the same place.
bool Alive(const ModuleRecord& r) {
    if (r.dl || r.isProgram || r.dataFile) return true;
    void* dl = dlopen(r.path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    const bool alive = dl && LinkMapOf(dl) == r.map;
    if (dl) dlclose(dl);
    return alive;
}

// The live record of a handle; a borrowed record whose module has gone is
// dropped on the way.
ModuleRecord* Find(ModuleTable& t, HMODULE h) {
    auto it = t.records.find(reinterpret_cast<uintptr_t>(h));
    if (it == t.records.end()) return nullptr;
    if (!Alive(*it->second)) {
        t.records.erase(it);
        return nullptr;
    }
    return it->second.get();
}

ModuleRecord* FindByMap(ModuleTable& t, const link_map* map) {
    for (auto it = t.records.begin(); it != t.records.end();) {
        ModuleRecord& r = *it->second;
        if (!Alive(r)) {
            it = t.records.erase(it);
            continue;
        }
        if (r.map == map && !r.dataFile) return &r;
        ++it;
    }
    return nullptr;
}

ModuleRecord* FindDataFile(ModuleTable& t, const std::string& path) {
    for (auto& [id, rec] : t.records)
        if (rec->dataFile && rec->path == path) return rec.get();
    return nullptr;
}

std::string SelfExePath() {
    std::error_code ec;
    std::string p = std::filesystem::read_symlink("/proc/self/exe", ec).string();
    return ec ? std::string() : p;
}

ModuleRecord& Insert(ModuleTable& t, std::unique_ptr<ModuleRecord> rec) {
    rec->handle = NewHandle(t, rec->dataFile);
    ModuleRecord& r = *rec;
    t.records.emplace(reinterpret_cast<uintptr_t>(r.handle), std::move(rec));
    return r;
}

HMODULE ProgramHandle(ModuleTable& t) {
    if (t.program) return t.program;
    auto rec = std::make_unique<ModuleRecord>();
    rec->dl = dlopen(nullptr, RTLD_NOW);
    rec->map = LinkMapOf(rec->dl);
    rec->path = SelfExePath();
    rec->isProgram = true;
    t.program = Insert(t, std::move(rec)).handle;
    return t.program;
}

// An export of the module itself: dlsym also searches the object's
// dependencies, which GetProcAddress must not.
void* OwnSymbol(const ModuleRecord& r, const char* name) {
    if (r.dataFile || !name || !*name) return nullptr;
    void* dl = r.dl;
    if (!dl) dl = dlopen(r.path.c_str(), RTLD_NOW | RTLD_NOLOAD);  // borrowed: a reference for the lookup
    void* sym = dl ? dlsym(dl, name) : nullptr;
    if (dl && dl != r.dl) dlclose(dl);
    if (!sym) return nullptr;
    Dl_info info{};
    link_map* owner = nullptr;
    if (dladdr1(sym, &info, reinterpret_cast<void**>(&owner), RTLD_DL_LINKMAP) == 0) return nullptr;
    return owner == r.map ? sym : nullptr;
}

// The path of an object already in the process whose file name (or, with a
// folder, whose full path) matches; "" when none. The program itself counts.
struct LoadedMatch {
    std::string path;
    bool isProgram = false;
};

LoadedMatch FindLoaded(const std::string& mappedName) {
    struct Search {
        std::string wantPath;  // set when the name has a folder
        std::string wantBase;
        LoadedMatch match;
    } s;
    if (mappedName.find('/') != std::string::npos) {
        std::error_code ec;
        s.wantPath = std::filesystem::weakly_canonical(mappedName, ec).string();
        if (ec) return {};
    } else {
        s.wantBase = mappedName;
    }
    const std::string exe = SelfExePath();
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) -> int {
            auto& s = *static_cast<Search*>(data);
            const bool isProgram = !info->dlpi_name || !*info->dlpi_name;
            if (isProgram) return 0;  // checked below through /proc/self/exe
            const std::string name = info->dlpi_name;
            if (!s.wantBase.empty()) {
                if (!EqualsNoCase(BaseName(name), s.wantBase)) return 0;
            } else {
                std::error_code ec;
                if (std::filesystem::weakly_canonical(name, ec).string() != s.wantPath || ec) return 0;
            }
            s.match.path = name;
            return 1;
        },
        &s);
    if (!s.match.path.empty()) return s.match;
    if (!exe.empty()) {
        const bool hit = s.wantBase.empty() ? std::filesystem::weakly_canonical(exe) == s.wantPath
                                            : EqualsNoCase(BaseName(exe), s.wantBase);
        if (hit) return {exe, true};
    }
    return {};
}

// The record of an object that is in the process already (linked at start,
// a dependency of another module, or loaded by us), without a reference.
ModuleRecord* RecordForLoaded(ModuleTable& t, const LoadedMatch& m) {
    if (m.isProgram) return Find(t, ProgramHandle(t));
    void* dl = dlopen(m.path.c_str(), kOpenFlags | RTLD_NOLOAD);
    if (!dl) return nullptr;
    const link_map* map = LinkMapOf(dl);
    dlclose(dl);
    if (ModuleRecord* r = FindByMap(t, map)) return r;
    auto rec = std::make_unique<ModuleRecord>();
    rec->map = map;
    rec->path = AbsolutePath(m.path);
    return &Insert(t, std::move(rec));
}

// One more LoadLibrary reference on an object that is in the process
// already; present is a reference that the record keeps or drops. Such a
// module was brought in by something else, so this layer calls no DllMain.
ModuleRecord& AddReference(ModuleTable& t, void* present, const std::string& path) {
    ModuleRecord* r = FindByMap(t, LinkMapOf(present));
    if (!r) {
        auto rec = std::make_unique<ModuleRecord>();
        rec->map = LinkMapOf(present);
        rec->path = AbsolutePath(path);
        r = &Insert(t, std::move(rec));
    }
    if (!r->dl && !r->isProgram) {
        r->dl = present;
    } else {
        dlclose(present);
    }
    ++r->loadCount;
    return *r;
}

// The Win32 code for a failed dlopen, from the loader's message.
DWORD ErrorForDlopen(const char* message) {
    static constexpr struct {
        std::string_view text;
        DWORD error;
    } kMap[] = {
        {"cannot open shared object file", ERROR_MOD_NOT_FOUND},
        {"undefined symbol", ERROR_PROC_NOT_FOUND},
        {"invalid ELF header", ERROR_BAD_FORMAT},
        {"file too short", ERROR_BAD_FORMAT},
        {"wrong ELF class", ERROR_BAD_FORMAT},
    };
    const std::string_view m = message ? message : "";
    for (const auto& row : kMap)
        if (m.find(row.text) != std::string_view::npos) return row.error;
    return ERROR_MOD_NOT_FOUND;
}

// Loads the dependencies a module names from the module's own folder, deepest
// first, unless an object of that name is in the process already; this is
// what LOAD_WITH_ALTERED_SEARCH_PATH gives on Windows. Failures are left to
// the module's own load to report.
void PreloadFromFolder(const std::string& modulePath, const std::string& folder, std::set<std::string>& seen,
                       std::vector<void*>& out) {
    for (const std::string& needed : NeededLibraries(modulePath)) {
        if (!seen.insert(needed).second) continue;
        if (void* present = dlopen(needed.c_str(), kOpenFlags | RTLD_NOLOAD)) {
            dlclose(present);
            continue;
        }
        const std::string candidate = JoinPath(folder, needed);
        if (!FileExists(candidate)) continue;
        PreloadFromFolder(candidate, folder, seen, out);
        if (void* dl = dlopen(candidate.c_str(), kOpenFlags)) out.push_back(dl);
    }
}

void ClosePreloaded(std::vector<void*>& dls) {
    for (auto it = dls.rbegin(); it != dls.rend(); ++it) dlclose(*it);
    dls.clear();
}

// Where a name is found: the path to open, or "" to leave the search to the
// dynamic linker's standard path.
struct Resolved {
    std::string path;
    bool viaLinker = false;
    LoadedMatch loaded;  // a module of that name already in the process
};

bool ResolveModule(const std::string& callerFolder, const std::string& mapped, Resolved& out) {
    if (mapped.find('/') != std::string::npos) {
        std::string found = FindInFolder(DirName(mapped), BaseName(mapped));
        if (found.empty()) return false;
        out.path = AbsolutePath(found);
        return true;
    }
    out.loaded = FindLoaded(mapped);
    if (!out.loaded.path.empty()) return true;
    // The platform folder stands for the system folder: system libraries of
    // ours (the ASPI library, the simulated scanner) lie there. It is searched
    // here rather than left to the dynamic linker, which cannot always tell
    // which module asked (an interposed dlopen loses the caller's run path).
    for (const std::string& folder : {callerFolder, ProgramFolder(), ThisModuleFolder()}) {
        if (folder.empty()) continue;
        std::string found = FindInFolder(folder, mapped);
        if (!found.empty()) {
            out.path = AbsolutePath(found);
            return true;
        }
    }
    out.viaLinker = true;
    out.path = mapped;
    return true;
}

HMODULE LoadDataFile(ModuleTable& t, const Resolved& where) {
    std::string path = where.path;
    if (!where.loaded.path.empty()) path = AbsolutePath(where.loaded.path);
    if (where.viaLinker || !FileExists(path)) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    if (ModuleRecord* r = FindDataFile(t, path)) {
        ++r->loadCount;
        return r->handle;
    }
    auto rec = std::make_unique<ModuleRecord>();
    rec->dataFile = true;
    rec->path = path;
    rec->loadCount = 1;
    return Insert(t, std::move(rec)).handle;
}

void Unload(ModuleTable& t, ModuleRecord& r) {
    const HMODULE h = r.handle;
    if (r.dllMain) r.dllMain(h, DLL_PROCESS_DETACH, nullptr);
    // DllMain may have loaded or freed other modules: find the record anew.
    auto it = t.records.find(reinterpret_cast<uintptr_t>(h));
    if (it == t.records.end()) return;
    std::unique_ptr<ModuleRecord> rec = std::move(it->second);
    t.records.erase(it);
    if (rec->dl) dlclose(rec->dl);
    ClosePreloaded(rec->preloaded);
}

HMODULE Load(const std::string& callerFolder, const std::string& name, DWORD flags) {
    if (name.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const std::string mapped = MapModuleName(name);
    ModuleTable& t = Table();
    std::lock_guard<std::recursive_mutex> guard(t.lock);

    Resolved where;
    if (!ResolveModule(callerFolder, mapped, where)) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    if (flags & LOAD_LIBRARY_AS_DATAFILE) return LoadDataFile(t, where);

    if (where.loaded.isProgram) {
        ModuleRecord* r = Find(t, ProgramHandle(t));
        ++r->loadCount;
        return r->handle;
    }
    if (!where.loaded.path.empty()) where.path = where.loaded.path;

    // Already in the process (loaded by us, linked, or a dependency of
    // another module): one more reference.
    if (void* present = dlopen(where.path.c_str(), kOpenFlags | RTLD_NOLOAD))
        return AddReference(t, present, where.path).handle;

    std::vector<void*> preloaded;
    if ((flags & LOAD_WITH_ALTERED_SEARCH_PATH) && !where.viaLinker) {
        std::set<std::string> seen;
        PreloadFromFolder(where.path, DirName(where.path), seen, preloaded);
    }
    void* dl = dlopen(where.path.c_str(), kOpenFlags);
    if (!dl) {
        const DWORD err = ErrorForDlopen(dlerror());
        ClosePreloaded(preloaded);
        SetLastError(err);
        return nullptr;
    }

    auto rec = std::make_unique<ModuleRecord>();
    rec->dl = dl;
    rec->map = LinkMapOf(dl);
    rec->loadCount = 1;
    rec->preloaded = std::move(preloaded);
    if (where.viaLinker) {
        rec->path = rec->map && rec->map->l_name && *rec->map->l_name ? AbsolutePath(rec->map->l_name) : where.path;
    } else {
        rec->path = where.path;
    }
    ModuleRecord& r = Insert(t, std::move(rec));
    const HMODULE h = r.handle;

    // The record is in the table before DllMain runs, so that DllMain can ask
    // for its own file name.
    auto entry = reinterpret_cast<DllMainProc>(OwnSymbol(r, "DllMain"));
    if (entry) {
        r.dllMain = entry;
        if (!entry(h, DLL_PROCESS_ATTACH, nullptr)) {
            // As on Windows: a refused attach is followed by the detach call.
            ModuleRecord* again = Find(t, h);
            if (again) Unload(t, *again);
            SetLastError(ERROR_DLL_INIT_FAILED);
            return nullptr;
        }
    }
    return h;
}

}  // namespace

namespace detail {

HMODULE LoadLibraryFrom(const std::string& callerFolder, const char* name, DWORD flags) {
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return Load(callerFolder, name, flags);
}

HMODULE LoadLibraryFromW(const std::string& callerFolder, const WCHAR* name, DWORD flags) {
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return Load(callerFolder, Utf16ToUtf8(std::u16string_view(name, Utf16Length(name))), flags);
}

}  // namespace detail

BOOL FreeLibrary(HMODULE module) {
    ModuleTable& t = Table();
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    ModuleRecord* r = Find(t, module);
    if (!r) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (r->loadCount > 0 && --r->loadCount == 0 && !r->isProgram) Unload(t, *r);
    return TRUE;
}

namespace {

// An x86 stdcall export name, "_Name@bytes", is exported here under the
// plain C name: ELF names carry no such decoration. Empty for other names.
std::string UndecoratedStdcallName(const char* name) {
    if (!name || name[0] != '_') return {};
    const char* at = std::strrchr(name, '@');
    if (!at || at == name + 1 || !at[1]) return {};
    for (const char* d = at + 1; *d; ++d)
        if (*d < '0' || *d > '9') return {};
    return std::string(name + 1, at);
}

}  // namespace

FARPROC GetProcAddress(HMODULE module, const char* name) {
    ModuleTable& t = Table();
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    ModuleRecord* r = Find(t, module ? module : ProgramHandle(t));
    if (!r) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (name && IS_INTRESOURCE(name)) {
        const auto ordinal = static_cast<WORD>(reinterpret_cast<uintptr_t>(name));
        name = nullptr;
        auto table = static_cast<const ModuleOrdinal*>(OwnSymbol(*r, kModuleOrdinalTableSymbol));
        for (; ordinal != 0 && table && table->name; ++table) {
            if (table->ordinal == ordinal) {
                name = table->name;
                break;
            }
        }
    }
    void* sym = OwnSymbol(*r, name);
    if (!sym && name && *name) {
        auto table = static_cast<const ModuleDecoratedExport*>(OwnSymbol(*r, kModuleDecoratedExportsSymbol));
        for (; table && table->name; ++table) {
            if (std::strcmp(table->name, name) == 0) return table->entry;
        }
    }
    if (!sym) sym = OwnSymbol(*r, UndecoratedStdcallName(name).c_str());
    if (!sym) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(sym);
}

HMODULE GetModuleHandleA(const char* name) {
    ModuleTable& t = Table();
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    if (!name) return ProgramHandle(t);
    const std::string mapped = MapModuleName(name);
    LoadedMatch m = mapped.empty() ? LoadedMatch{} : FindLoaded(mapped);
    ModuleRecord* r = m.path.empty() ? nullptr : RecordForLoaded(t, m);
    if (!r) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    return r->handle;
}

HMODULE GetModuleHandleW(const WCHAR* name) {
    if (!name) return GetModuleHandleA(nullptr);
    return GetModuleHandleA(Utf16ToUtf8(std::u16string_view(name, Utf16Length(name))).c_str());
}

HMODULE ModuleHandleOf(const void* address) {
    Dl_info info{};
    link_map* owner = nullptr;
    if (!address || dladdr1(address, &info, reinterpret_cast<void**>(&owner), RTLD_DL_LINKMAP) == 0 || !owner) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    ModuleTable& t = Table();
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    ModuleRecord* r = nullptr;
    if (!owner->l_name || !*owner->l_name) {
        r = Find(t, ProgramHandle(t));
    } else {
        r = FindByMap(t, owner);
        if (!r) r = RecordForLoaded(t, LoadedMatch{owner->l_name, false});
    }
    if (!r) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    return r->handle;
}

std::string ModuleFileName(HMODULE module) {
    ModuleTable& t = Table();
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    ModuleRecord* r = Find(t, module ? module : ProgramHandle(t));
    return r ? r->path : std::string();
}

namespace {
// Copies with GetModuleFileName's truncation rule; returns the count.
template <class Char>
DWORD CopyFileName(const std::basic_string<Char>& path, Char* buffer, DWORD size) {
    if (!buffer || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    if (path.size() < size) {
        std::copy(path.begin(), path.end(), buffer);
        buffer[path.size()] = 0;
        return static_cast<DWORD>(path.size());
    }
    std::copy(path.begin(), path.begin() + (size - 1), buffer);
    buffer[size - 1] = 0;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
}

bool KnownModule(HMODULE module) {
    if (!module) return true;
    ModuleTable& t = Table();
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    return Find(t, module) != nullptr;
}
}  // namespace

DWORD GetModuleFileNameA(HMODULE module, char* buffer, DWORD size) {
    if (!KnownModule(module)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return CopyFileName(ModuleFileName(module), buffer, size);
}

DWORD GetModuleFileNameW(HMODULE module, WCHAR* buffer, DWORD size) {
    if (!KnownModule(module)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return CopyFileName(Utf8ToUtf16(ModuleFileName(module)), buffer, size);
}

BOOL DisableThreadLibraryCalls(HMODULE module) {
    if (!module || !KnownModule(module)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

}  // namespace plat
