// The profile store of the source (scan-setting profiles).
#include "source/engine/ScanSetting.h"

#include "source/core/CTWAINDS_Vondra.h"
#include "source/engine/CommonLibrary.h"
#include "source/engine/SettingDocument.h"

#include "platform/base/Errors.h"
#include "platform/base/GlobalMemory.h"
#include "platform/base/Paths.h"
#include "platform/base/Text.h"
#include "platform/config/FileStore.h"
#include "platform/config/Ini.h"
#include "platform/config/Registry.h"
#include "platform/log/EventLog.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Process.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Wait.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

using namespace twsource::settings;

// Asks SaveW for the lowest free id. SaveW tests for it before its range check, because taken as a
// plain id it would lie beyond every count a map can have.
constexpr uint32_t kNewId = 0xFFFFFFFFu;
// Stands in when the registry gives 0 or more than kLargestMaximumId. With 1000 a map is 1008
// bytes long and its ids run from 0 to 999.
constexpr uint32_t kDefaultMaximumId = 1000;
// A larger count in the registry would make the id map a file of that many
// bytes: such a value is taken as missing.
constexpr uint32_t kLargestMaximumId = 1000000;
// Ten seconds in milliseconds. A caller that cannot get the mutex in that time answers
// ERROR_TIMEOUT instead of hanging.
constexpr uint32_t kIdMapLockWaitMs = 10000;
constexpr uint32_t kErrorNoUnicodeTranslation = 1113;
// EnumWide reads this section, while SaveW and Delete write it through their own wide literal of
// the same text. The spellings must change together, or saved names would no longer be listed.
constexpr const char kSection[] = "Informations";
constexpr const char kRegistryKey[] = "Software\\Korvane\\Vondra\\ScanSetting";
constexpr const char kDefaultFilesKey[] = "Software\\Korvane\\Vondra\\ScanSetting\\DefaultFiles";
// The listed name of id 0, which has no entry in the names file.
constexpr const char kCurrentSettingName[] = "Current Setting";
constexpr const char kEventSource[] = "twsource";
constexpr uint32_t kEventIdMapRepaired = 3001;

// Reads four bytes, lowest first; the caller makes sure that at + 4 bytes exist. The casts to
// uint8_t stop a negative char from spreading its sign: E8 03 00 00 gives 1000.
uint32_t Le32(const std::string& b, size_t at) {
    return static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8 |
           static_cast<uint8_t>(b[at + 2]) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}
// The inverse of Le32: 1000 is stored as E8 03 00 00. The string must already be long enough, as
// nothing is appended.
void PutLe32(std::string& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
}

// The key of a profile in the names file, padded to six digits: id 7 gives "000007". DocumentPath
// pads the number in the file name the same way.
std::string KeyOf(uint32_t id) {
    char key[16];
    std::snprintf(key, sizeof key, "%06u", id);
    return key;
}

uint32_t ReadWhole(const std::string& path, std::string& bytes) {
    return plat::config::ReadWholeFile(path, bytes);
}

// Writes a file whole through a temporary renamed over it (the temporaries
// of writers that were killed go with the next write).
uint32_t WriteWhole(const std::string& path, const std::string& bytes) {
    return plat::config::ReplaceFileAtomically(path, bytes);
}

// One line in the event log about the id map.
void ReportIdMap(const std::string& text) {
    // A log that cannot be opened is passed over without an error, so that the repair being
    // reported still goes on.
    plat::HANDLE source = plat::RegisterEventSourceA(nullptr, kEventSource);
    if (!source) return;
    const char* strings[1] = {text.c_str()};
    plat::ReportEventA(source, plat::EVENTLOG_WARNING_TYPE, 0, kEventIdMapRepaired, nullptr, 1, 0, strings, nullptr);
    plat::DeregisterEventSource(source);
}

// The count of a new id map: MaximumId of the registry, within bounds.
uint32_t NewMapCount() {
    // A count of 0 would leave no room for id 0, which has to be in use in every map, so it falls
    // back to the default too. 1000000 is accepted, 1000001 gives 1000.
    const uint32_t n = plat::RegReadDword(plat::HKEY_LOCAL_MACHINE, kRegistryKey, "MaximumId", kDefaultMaximumId);
    return n == 0 || n > kLargestMaximumId ? kDefaultMaximumId : n;
}

// What is wrong with a map's bytes; null when they are sound.
const char* MapDamage(const std::string& b) {
    // The layout is the current id in bytes 0 to 3, the count of ids in bytes 4 to 7, then one
    // flag byte per id from offset 8. The length is tested first because Le32 reads the header
    // without a check of its own.
    if (b.size() < 8) return "shorter than its header";
    const uint32_t n = Le32(b, 4);
    if (n == 0 || n > kLargestMaximumId) return "an impossible count of ids";
    // The subtraction cannot wrap, since at least 8 bytes are known to be there. A count of 1000
    // needs 1008 bytes; extra bytes behind the flags are accepted.
    if (b.size() - 8 < n) return "shorter than its count of ids";
    return nullptr;
}

// What is wrong in a sound map's flags and current id; null when nothing.
// Repairs it in place.
const char* RepairMapFlags(std::string& b) {
    // Call this only after MapDamage answered null: the loop and the index by current id rely on
    // the count matching the length.
    const char* repaired = nullptr;
    const uint32_t n = Le32(b, 4);
    for (uint32_t id = 0; id < n; ++id) {
        const auto flag = static_cast<uint8_t>(b[8 + id]);
        // Id 0 is forced to in use; for other ids everything but 0xFF becomes free. A flag of 0x01
        // at id 5 turns to 0 and id 5 can be given out again.
        const uint8_t sound = id == 0 || flag == 0xFF ? 0xFF : 0;
        if (flag != sound) {
            b[8 + id] = static_cast<char>(sound);
            repaired = "an id neither in use nor free";
        }
    }
    // This follows the loop so that the fallback to id 0 points at a flag known to be 0xFF. The
    // range test stands first to keep the index inside the map. When flags were repaired as well,
    // only this text is reported.
    const uint32_t current = Le32(b, 0);
    if (current >= n || static_cast<uint8_t>(b[8 + current]) != 0xFF) {
        PutLe32(b, 0, 0);
        repaired = "a current id that is not in use";
    }
    return repaired;
}

}  // namespace

// The id map: the file, the named mutex that makes each change atomic across
// processes, the permitted flag and this object's own current id.
struct CScanSetting::IdMap {
    // Its folder is also where Rebuild looks for the profile documents, so the map and the
    // documents must stay together.
    std::string path;
    plat::HANDLE mutex = nullptr;
    bool permitted = false;
    // Taken from the file by Open and afterwards changed only by SetCurrentID. A change another
    // process makes in the file does not move it.
    uint32_t currentId = 0;
    // The count as Open found it, for GetMaxID and Delete. Changes under the mutex read the count
    // from the fresh bytes instead, since the map may have been rebuilt meanwhile.
    uint32_t count = 0;

    ~IdMap() {
        if (mutex) plat::CloseHandle(mutex);
    }

    // Holds the mutex for a scope.
    struct Lock {
        explicit Lock(plat::HANDLE m) : mutex(m) {
            // WAIT_ABANDONED means the previous owner ended without releasing the mutex. This
            // thread owns it all the same, and whatever state the file was left in is checked by
            // Read.
            const uint32_t w = plat::WaitForSingleObject(m, kIdMapLockWaitMs);
            held = w == plat::WAIT_OBJECT_0 || w == plat::WAIT_ABANDONED;
        }
        ~Lock() {
            // After a timeout this thread does not own the mutex and must not release it.
            if (held) plat::ReleaseMutex(mutex);
        }
        plat::HANDLE mutex;
        bool held = false;
    };

    // A new map: every id whose profile document is in the folder in use,
    // id 0 always, and the old current id when it is one of them.
    std::string Rebuild(uint32_t oldCurrent) const {
        const uint32_t n = NewMapCount();
        // Zero bytes mean every id is free and the current id is 0; the lines below fill in the
        // count and the ids in use.
        std::string bytes(n + 8, '\0');
        PutLe32(bytes, 4, n);
        bytes[8] = static_cast<char>(0xFF);
        std::error_code ec;
        // With the error code given, a folder that cannot be opened yields an empty range, and the
        // new map then holds id 0 alone.
        for (const auto& entry : std::filesystem::directory_iterator(plat::DirName(path), ec)) {
            const std::string name = entry.path().filename().string();
            unsigned id = 0;
            char tail = 0;
            // "RZTS_EX000012.xml" has 17 characters and gives id 12. The length keeps out numbers
            // with fewer or more digits. The last letter is read as a character because sscanf
            // does not tell whether literal text after its final conversion matched.
            if (name.size() == 17 && std::sscanf(name.c_str(), "RZTS_EX%6u.xm%c", &id, &tail) == 2 && tail == 'l' &&
                id > 0 && id < n)
                bytes[8 + id] = static_cast<char>(0xFF);
        }
        // The new count can be smaller than the old one, so the old id is tested against it before
        // it is used as an index. If it fails, the current id stays 0.
        if (oldCurrent < n && static_cast<uint8_t>(bytes[8 + oldCurrent]) == 0xFF) PutLe32(bytes, 0, oldCurrent);
        return bytes;
    }

    // Reads the map under the mutex. A missing map is made; a damaged one
    // (not a file, cut short, impossible values) is repaired or rebuilt from
    // the profile documents, with a line in the event log, so that the source
    // opens and the profiles stay listed.
    uint32_t Read(std::string& bytes) const {
        std::error_code ec;
        // symlink_status does not follow a link, so a link in this place counts as something other
        // than a file and is moved aside. A missing map passes this test and is made further down.
        const auto status = std::filesystem::symlink_status(path, ec);
        if (!ec && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
            // Something else stands in its place: kept aside for whoever made it.
            const std::string aside = path + ".damaged";
            // A directory left there by an earlier repair could make the rename fail, so it goes
            // first; only the latest object set aside is kept. An error here is not tested, the
            // rename shows whether the place was free.
            std::filesystem::remove_all(aside, ec);
            if (std::rename(path.c_str(), aside.c_str()) != 0) return plat::ErrorFromErrno(errno);
            ReportIdMap("The profile id map " + path + " was not a file; it was moved to " + aside +
                        " and rebuilt from the profiles in its folder.");
            bytes = Rebuild(0);
            return WriteWhole(path, bytes);
        }
        uint32_t e = ReadWhole(path, bytes);
        // No event is logged for a missing map, as this is also the state at first use. Documents
        // already in the folder still get their ids marked.
        if (e == plat::ERROR_FILE_NOT_FOUND) {
            bytes = Rebuild(0);
            return WriteWhole(path, bytes);
        }
        // Other read errors are handed up without a rebuild, so a map that merely could not be
        // read now is not overwritten.
        if (e) return e;
        if (const char* damage = MapDamage(bytes)) {
            ReportIdMap(std::string("The profile id map ") + path + " was damaged (" + damage +
                        "); it was rebuilt from the profiles in its folder.");
            // The first four bytes may still hold a usable current id although the rest is
            // damaged. Rebuild takes it over only if the profile's document is there.
            bytes = Rebuild(bytes.size() >= 4 ? Le32(bytes, 0) : 0);
            return WriteWhole(path, bytes);
        }
        if (const char* repaired = RepairMapFlags(bytes)) {
            ReportIdMap(std::string("The profile id map ") + path + " held " + repaired + "; it was repaired.");
            return WriteWhole(path, bytes);
        }
        return 0;
    }

    // Opens the map, creating it when missing.
    uint32_t Open() {
        // The mutex covers the check and the creation of the file, so two processes that start
        // together do not both build a map.
        Lock lock(mutex);
        if (!lock.held) return plat::ERROR_TIMEOUT;
        // Temporaries that writers of an earlier form of the store left.
        plat::RemoveTemporariesOfEndedProcesses(plat::DirName(path), "Id.bin.tmp");
        std::string bytes;
        if (const uint32_t e = Read(bytes)) return e;
        // Both reads rely on Read answering 0 only for bytes that have a full header and a current
        // id in use.
        count = Le32(bytes, 4);
        currentId = Le32(bytes, 0);
        return 0;
    }

    // Runs change on the map's bytes under the mutex and writes them back
    // when it answers 0.
    template <class Change>
    uint32_t Update(Change change) {
        // The mutex is held from the read to the write; otherwise a change another process made in
        // between would be overwritten. When change answers an error its edits are dropped, though
        // a repair made by Read is already on disk.
        Lock lock(mutex);
        if (!lock.held) return plat::ERROR_TIMEOUT;
        std::string bytes;
        if (const uint32_t e = Read(bytes)) return e;
        if (const uint32_t e = change(bytes)) return e;
        return WriteWhole(path, bytes);
    }
    uint32_t Snapshot(std::string& bytes) {
        // The mutex is needed even for reading, because Read may create, rebuild or repair the
        // file.
        Lock lock(mutex);
        if (!lock.held) return plat::ERROR_TIMEOUT;
        return Read(bytes);
    }
    static bool InUse(const std::string& bytes, uint32_t id) {
        // The range test comes first, so any id may be asked about: one at or beyond the count is
        // simply not in use. The bytes must come from a successful Read.
        return id < Le32(bytes, 4) && static_cast<uint8_t>(bytes[8 + id]) == 0xFF;
    }
    uint32_t Release(uint32_t id) {
        // Id 0 is in use in every map and is never given back.
        if (id == 0) return 0;
        return Update([&](std::string& b) {
            // The count is tested again because the map just read can be smaller than the one the
            // id came from.
            if (id < Le32(b, 4)) b[8 + id] = 0;
            return 0u;
        });
    }
};

// Construction reports failure through m_OpenError alone, and m_IdMap is null whenever that is
// set. Public members must therefore test m_OpenError before they touch the map.
CScanSetting::CScanSetting(CTWAINDS_Vondra* source, uint16_t language, uint32_t flags)
    : m_Language(language), m_Source(source), m_IdMap(nullptr), m_Permitted(0), m_OpenError(0) {
    if (!source) {
        m_OpenError = plat::ERROR_INVALID_PARAMETER;
        return;
    }
    // The ISIS type has its own folders and its own mutex name, so ids and profiles of the two
    // types do not mix.
    const bool isis = source->getDsType() == DS_TYPE_ISIS;
    CommonLibrary common(source);
    m_SettingsFolder = plat::JoinPath(plat::GetSpecialFolder(plat::SpecialFolder::CommonAppData),
                                      isis ? "Korvane/VondraISIS/RZTS" : "Korvane/Vondra/RZTS");
    if (!common.SettingFolder(isis ? 1 : 0, &m_WorkingFolder)) {
        m_OpenError = plat::ERROR_PATH_NOT_FOUND;
        return;
    }
    if (!plat::CreateDirectories(m_SettingsFolder) || !plat::CreateDirectories(m_WorkingFolder)) {
        m_OpenError = plat::ERROR_ACCESS_DENIED;
        return;
    }
    // Governs saving and deleting numbered profiles and writing the shared current id. Saving id
    // 0, listing and loading work without it.
    m_Permitted = (common.IsAdministrator() || (flags & 1)) ? 1 : 0;

    // The map is handed to m_IdMap only after it opened. On failure it is deleted here, which also
    // closes the mutex handle.
    auto* map = new IdMap;
    map->path = plat::JoinPath(m_SettingsFolder, "Id.bin");
    map->permitted = m_Permitted != 0;
    // The Global prefix makes the mutex one object for all sessions of the machine, which the
    // common data folder needs because users of every session share it.
    map->mutex = plat::CreateMutex(nullptr, 0, isis ? "Global\\KorvaneScanSettingIdMapISIS"
                                                    : "Global\\KorvaneScanSettingIdMap");
    const uint32_t e = map->mutex ? map->Open() : plat::GetLastError();
    if (e) {
        delete map;
        m_OpenError = e ? e : plat::ERROR_INTERNAL_ERROR;
        return;
    }
    m_IdMap = map;
}

// Deleting the map closes its mutex handle; after a failed construction the pointer is null and
// nothing happens.
CScanSetting::~CScanSetting() { delete m_IdMap; }

std::string CScanSetting::DocumentPath(uint32_t id) const {
    char name[40];
    if (id == 0) {
        // With m_ScannerID 28 and one scanner of the kind the name is "KVRVD2800.xml"; a second
        // one gives "KVRVD2801.xml". The settings of id 0 thus follow the connected scanner.
        std::snprintf(name, sizeof name, "KVRVD%02u%02u.xml", static_cast<unsigned>(CTWAINDS_Vondra::m_ScannerID),
                      static_cast<unsigned>(CTWAINDS_Vondra::m_NumSameScanners - 1u) & 0xFFFFu);
        return plat::JoinPath(m_WorkingFolder, name);
    }
    // Id 12 gives "RZTS_EX000012.xml". Rebuild recognises documents by exactly this form, so a
    // change here must be made there too, or a rebuilt map would lose the profiles.
    std::snprintf(name, sizeof name, "RZTS_EX%06u.xml", id);
    return plat::JoinPath(m_SettingsFolder, name);
}

// Works in three steps: mark the id in the map, write the document, write the name. If a later
// step fails for a newly taken id, the id is given back.
uint32_t CScanSetting::SaveW(uint32_t id, const char16_t* name, uint32_t /*reserved*/) {
    if (m_OpenError) return m_OpenError;
    if (id != 0 && !m_Permitted) return plat::ERROR_ACCESS_DENIED;
    std::string utf8;
    if (id != 0) {
        if (!name) return plat::ERROR_INVALID_PARAMETER;
        utf8 = plat::Utf16ToUtf8(name);
        // A line break would start another key of the names file.
        if (utf8.find_first_of("\r\n") != std::string::npos) return plat::ERROR_INVALID_PARAMETER;
        // The names file holds code page 932 text: a name it cannot hold is
        // refused rather than stored altered.
        if (plat::Cp932ToUtf8(plat::Utf8ToCp932(utf8)) != utf8) return kErrorNoUnicodeTranslation;
    }

    uint32_t chosen = id;
    // Id 0 counts as used before, so no failure path tries to release it.
    bool wasInUse = id == 0;
    const uint32_t e = m_IdMap->Update([&](std::string& b) -> uint32_t {
        const uint32_t n = Le32(b, 4);
        if (id == kNewId) {
            // With ids 1 and 2 in use the loop stops at 3. When every id is taken it stops at the
            // count, and nothing is written.
            for (chosen = 1; chosen < n && IdMap::InUse(b, chosen); ++chosen) {
            }
            if (chosen >= n) return plat::ERROR_NO_MORE_ITEMS;
        } else if (id >= n) {
            return plat::ERROR_INVALID_DATA;
        }
        // The old state must be read before the flag is set, since it decides below whether a
        // failure gives the id back. Setting the flag under the mutex, before any document exists,
        // keeps another process from choosing the same id.
        wasInUse = IdMap::InUse(b, chosen);
        b[8 + chosen] = static_cast<char>(0xFF);
        return 0;
    });
    if (e) return e;

    int warning = 0;
    const std::string path = DocumentPath(chosen);
    // This call is the saving side here: a nonzero answer counts as a failed save and goes to the
    // caller as it is.
    const uint32_t written = GetCustomDSDataFromFile(m_Source, path.c_str(), &warning);
    if (written) {
        // A profile that was saved before keeps its id; a new one gives it back.
        if (!wasInUse) m_IdMap->Release(chosen);
        return written;
    }
    // The working setting has no entry in the names file, so for id 0 the save ends with the
    // document.
    if (chosen != 0) {
        const std::u16string file = plat::Utf8ToUtf16(plat::JoinPath(m_SettingsFolder, "SettingInfo.ini"));
        const std::u16string key = plat::Utf8ToUtf16(KeyOf(chosen));
        if (!plat::WritePrivateProfileStringW(u"Informations", key.c_str(), name, file.c_str())) {
            // A last error of 0 is replaced, so that a failed write is not returned as success.
            const uint32_t err = plat::GetLastError() ? plat::GetLastError() : plat::ERROR_WRITE_FAULT;
            // Only a profile created by this call is undone. One that existed before keeps its id
            // and its document.
            if (!wasInUse) {
                m_IdMap->Release(chosen);
                std::remove(path.c_str());
            }
            return err;
        }
    }
    return 0;
}

uint32_t CScanSetting::SaveA(uint32_t id, const char* name, uint32_t reserved) {
    if (m_OpenError) return m_OpenError;
    // A null name is passed on and not converted, which lets id 0 be saved without a name; SaveW
    // refuses it for other ids.
    if (!name) return SaveW(id, nullptr, reserved);
    CommonLibrary common(m_Source);
    // Text is converted from code page 932 only when that is the code page of the language;
    // otherwise the bytes are taken as UTF-8.
    const std::string utf8 = common.CodePage(m_Language) == 932 ? plat::Cp932ToUtf8(name) : std::string(name);
    const std::u16string wide = plat::Utf8ToUtf16(utf8);
    return SaveW(id, wide.c_str(), reserved);
}

// Joins two files: the id map decides which ids exist, the names file gives the names and the
// order. An id in use that has no name there is not listed.
uint32_t CScanSetting::EnumWide(void** buffer, uint32_t* count) {
    std::string map;
    if (const uint32_t e = m_IdMap->Snapshot(map)) return e;
    const std::string ini = plat::JoinPath(m_SettingsFolder, "SettingInfo.ini");

    struct Entry {
        uint32_t id;
        std::u16string name;
    };
    std::vector<Entry> entries;
    entries.push_back({0, plat::Utf8ToUtf16(kCurrentSettingName)});
    std::string bytes;
    const uint32_t r = ReadWhole(ini, bytes);
    // A missing names file is no error; the list then holds id 0 alone.
    if (r && r != plat::ERROR_FILE_NOT_FOUND) return r;
    if (!r && !bytes.empty()) {
        // A section cannot be longer than its file, so the file's size is enough for the text; the
        // two extra bytes leave room for the closing zeros.
        std::vector<char> section(bytes.size() + 2, '\0');
        const uint32_t got = plat::GetPrivateProfileSection(kSection, section.data(),
                                                            static_cast<uint32_t>(section.size()), ini.c_str());
        std::vector<bool> listed(Le32(map, 4), false);
        // The section arrives as zero-terminated "key=value" strings one behind another, and an
        // empty string ends it.
        for (size_t at = 0; at < got && section[at];) {
            const std::string line(section.data() + at);
            at += line.size() + 1;
            const size_t eq = line.find('=');
            // Delete leaves the key with an empty value, so a line such as "000012=" is a deleted
            // profile and is skipped.
            if (eq == std::string::npos || eq == 0 || eq + 1 == line.size()) continue;
            const std::string key = line.substr(0, eq);
            // Nine digits at most give 999999999, which fits 32 bits, so stoul cannot overflow or
            // throw on this key.
            if (key.find_first_not_of("0123456789") != std::string::npos || key.size() > 9) continue;
            const uint32_t id = static_cast<uint32_t>(std::stoul(key));
            // Only ids the id map holds in use are listed, each once: stale or
            // hand-made entries of the names file are passed over.
            if (id == 0 || !IdMap::InUse(map, id) || listed[id]) continue;
            listed[id] = true;
            entries.push_back({id, plat::Utf8ToUtf16(plat::Cp932ToUtf8(line.substr(eq + 1)))});
        }
    }

    // Records and names share one block so that the caller frees everything with one call.
    // "Current Setting" adds 15 characters and a terminator, 32 bytes in UTF-16.
    size_t bytesNeeded = entries.size() * sizeof(SettingEnumRecord);
    for (const Entry& e : entries) bytesNeeded += (e.name.size() + 1) * sizeof(char16_t);
    auto* block = static_cast<uint8_t*>(plat::GlobalAlloc(plat::GPTR, bytesNeeded));
    if (!block) return plat::ERROR_NOT_ENOUGH_MEMORY;
    auto* records = reinterpret_cast<SettingEnumRecord*>(block);
    auto* text = reinterpret_cast<char16_t*>(block + entries.size() * sizeof(SettingEnumRecord));
    for (size_t i = 0; i < entries.size(); ++i) {
        SettingEnumRecord& rec = records[i];
        std::memcpy(rec.head, "SEH1", 4);
        std::memcpy(rec.tail, "SET1", 4);
        rec.id = entries[i].id;
        // Compared with this object's own current id, not the one in the map just read, which
        // another process may have changed.
        rec.current = entries[i].id == m_IdMap->currentId ? 1 : 0;
        rec.name = text;
        // The extra character copies the terminator; the next name starts right behind it.
        std::memcpy(text, entries[i].name.c_str(), (entries[i].name.size() + 1) * sizeof(char16_t));
        text += entries[i].name.size() + 1;
    }
    *buffer = block;
    *count = static_cast<uint32_t>(entries.size());
    return 0;
}

uint32_t CScanSetting::EnumW(uint32_t level, void** buffer, uint32_t* count) {
    if (m_OpenError) return m_OpenError;
    if (level != 1) return plat::ERROR_INVALID_LEVEL;
    if (!buffer || !count) return plat::ERROR_INVALID_PARAMETER;
    *buffer = nullptr;
    *count = 0;
    // The outputs are cleared before this call, so an error from here on leaves the caller with a
    // null block and a count of 0.
    return EnumWide(buffer, count);
}

// Builds the wide list first and then a second block of the same records with 8-bit names. EnumW
// does the checks of level, pointers and open error.
uint32_t CScanSetting::EnumA(uint32_t level, void** buffer, uint32_t* count) {
    const uint32_t e = EnumW(level, buffer, count);
    if (e) return e;
    CommonLibrary common(m_Source);
    const bool cp932 = common.CodePage(m_Language) == 932;
    auto* wide = static_cast<SettingEnumRecord*>(*buffer);
    // The converted names are kept because their sizes must be known before the block is
    // allocated: a kana letter takes two bytes in code page 932 and three in UTF-8.
    std::vector<std::string> names;
    size_t bytesNeeded = *count * sizeof(SettingEnumRecord);
    for (uint32_t i = 0; i < *count; ++i) {
        const std::string utf8 = plat::Utf16ToUtf8(static_cast<const char16_t*>(wide[i].name));
        names.push_back(cp932 ? plat::Utf8ToCp932(utf8) : utf8);
        bytesNeeded += names.back().size() + 1;
    }
    auto* block = static_cast<uint8_t*>(plat::GlobalAlloc(plat::GPTR, bytesNeeded));
    if (!block) {
        plat::GlobalFree(*buffer);
        *buffer = nullptr;
        *count = 0;
        return plat::ERROR_NOT_ENOUGH_MEMORY;
    }
    auto* records = reinterpret_cast<SettingEnumRecord*>(block);
    char* text = reinterpret_cast<char*>(block + *count * sizeof(SettingEnumRecord));
    for (uint32_t i = 0; i < *count; ++i) {
        // The copy brings along a name pointer into the wide block, which is freed below, so the
        // next line must replace it.
        records[i] = wide[i];
        records[i].name = text;
        std::memcpy(text, names[i].c_str(), names[i].size() + 1);
        text += names[i].size() + 1;
    }
    // The wide block can go only now, since the loop above still copies its records.
    plat::GlobalFree(*buffer);
    *buffer = block;
    return 0;
}

uint32_t CScanSetting::GetCurrentID(uint32_t* id) {
    if (m_OpenError) return m_OpenError;
    if (!id) return plat::ERROR_INVALID_PARAMETER;
    *id = m_IdMap->currentId;
    return 0;
}

uint32_t CScanSetting::SetCurrentID(uint32_t id) {
    if (m_OpenError) return m_OpenError;
    uint32_t e = 0;
    if (m_Permitted) {
        // The permitted branch writes the id into the shared map, where stores opened later find
        // it. The other branch only checks the id against a snapshot, and the change stays in this
        // object.
        e = m_IdMap->Update([&](std::string& b) -> uint32_t {
            if (!IdMap::InUse(b, id)) return plat::ERROR_INVALID_PARAMETER;
            PutLe32(b, 0, id);
            return 0;
        });
    } else {
        std::string b;
        e = m_IdMap->Snapshot(b);
        if (!e && !IdMap::InUse(b, id)) e = plat::ERROR_INVALID_PARAMETER;
    }
    if (e) return e;
    // Reached only after the id proved to be in use, so a refused id leaves the old one current.
    m_IdMap->currentId = id;
    return 0;
}

uint32_t CScanSetting::GetMaxID(uint32_t* id) {
    if (m_OpenError) return m_OpenError;
    // A count of 1000 gives 999. This is the limit of the map as it was opened, not the highest id
    // in use.
    if (id) *id = m_IdMap->count - 1;
    return 0;
}

uint32_t CScanSetting::LoadDefault() {
    CommonLibrary common(m_Source);
    std::string folder;
    if (!common.InstallFolder(&folder)) return plat::ERROR_PATH_NOT_FOUND;
    const bool english = common.UsesDocument0409(m_Language);
    // The general document, which stays chosen unless a document for the model is named in the
    // registry and can be opened.
    std::string chosen = plat::JoinPath(folder, english ? "KVRVDSTI_0409.xml" : "KVRVDSTI.xml");
    std::string key;
    // The name the source has towards scanctl: always the model's own name,
    // whatever name the installation gives the source (as the settings
    // window's initial-settings command takes it).
    if (common.ModelKey(CTWAINDS_Vondra::m_VdIdentity.ProductName, &key)) {
        // A key such as "Name #2" is cut to "Name", so several scanners of one model share one
        // registry value.
        const size_t sharp = key.find(" #");
        if (sharp != std::string::npos) key.resize(sharp);
        std::string base = plat::RegReadString(plat::HKEY_LOCAL_MACHINE, kDefaultFilesKey, key, "");
        if (base.size() > 127) base.resize(127);
        // The value names a file of the installation folder, nothing else.
        const bool plain = !base.empty() && base.find_first_of("/\\") == std::string::npos && base != "." &&
                           base != "..";
        if (plain) {
            // The registry value carries no extension: "Abc" leads to "Abc.xml" or "Abc_0409.xml".
            // If that file does not open, the general document remains.
            const std::string model = plat::JoinPath(folder, base + (english ? "_0409.xml" : ".xml"));
            if (std::ifstream(model).good()) chosen = model;
        }
    }
    int warning = 0;
    return SetCustomDSDataFromFile(m_Source, chosen.c_str(), &warning);
}

uint32_t CScanSetting::Load(uint32_t id) {
    if (m_OpenError) return m_OpenError;
    const uint32_t previous = m_IdMap->currentId;
    // Goes first because it checks that the id is in use; the document of a free id is never
    // applied.
    if (const uint32_t e = SetCurrentID(id)) return e;
    int warning = 0;
    const uint32_t e = SetCustomDSDataFromFile(m_Source, DocumentPath(id).c_str(), &warning);
    if (e == 0) return 0;
    // For the working setting an unreadable document means the default is applied instead. The
    // answer is 0 whatever LoadDefault returned, and id 0 stays current.
    if (id == 0 && e == plat::ERROR_CANT_ACCESS_FILE) {
        LoadDefault();
        return 0;
    }
    // The id was made current before its document failed, so the earlier one is put back, in the
    // shared map too when permitted.
    SetCurrentID(previous);
    return e;
}

// The id is released last. While name and document are being removed it still counts as in use, so
// another process cannot give it to a new profile that these steps would then destroy.
uint32_t CScanSetting::Delete(uint32_t id) {
    if (m_OpenError) return m_OpenError;
    if (id == 0 || id >= m_IdMap->count) return plat::ERROR_INVALID_PARAMETER;
    if (!m_Permitted) return plat::ERROR_ACCESS_DENIED;
    const std::u16string file = plat::Utf8ToUtf16(plat::JoinPath(m_SettingsFolder, "SettingInfo.ini"));
    const std::u16string key = plat::Utf8ToUtf16(KeyOf(id));
    // The value is emptied and the key stays; EnumWide skips such lines. If this write fails,
    // document and id are untouched.
    if (!plat::WritePrivateProfileStringW(u"Informations", key.c_str(), u"", file.c_str()))
        return plat::GetLastError() ? plat::GetLastError() : plat::ERROR_WRITE_FAULT;
    std::remove(DocumentPath(id).c_str());
    if (id == m_IdMap->currentId) {
        // Besides moving the current id this applies the working setting to the source. If it
        // fails, Load puts back the id being deleted, which the test below catches.
        Load(0);
        // A deleted id never stays current, even when the working setting
        // could not be applied.
        if (m_IdMap->currentId == id) SetCurrentID(0);
    }
    return m_IdMap->Release(id);
}

std::vector<uint32_t> ScanSettingProfileIds(CTWAINDS_Vondra* source) {
    CScanSetting store(source, TWLG_ENGLISH, 0);
    void* block = nullptr;
    uint32_t count = 0;
    // A store that failed to open is noticed here as well, because EnumW answers the construction
    // error.
    if (store.EnumW(1, &block, &count) != 0 || count == 0) return {0};
    std::vector<uint32_t> ids;
    const auto* records = static_cast<const SettingEnumRecord*>(block);
    for (uint32_t i = 0; i < count; ++i) ids.push_back(records[i].id);
    plat::GlobalFree(block);
    return ids;
}
