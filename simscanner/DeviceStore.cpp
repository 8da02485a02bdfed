/*
 * Keeps one device's state file mapped shared and hands out its record under a named mutex.
 * Acquire takes the mutex, then either maps the file through Map or reuses the existing mapping;
 * both ways end in MakeSound, so a caller gets a record that has just passed the header test and
 * CheckState, or a fresh one built in its place. The caller works on the mapped bytes directly and
 * must call Release after each successful Acquire.
 */
#include "simscanner/DeviceStore.h"

#include "simscanner/ModePages.h"

#include "platform/base/Paths.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Wait.h"
#include "platform/log/EventLog.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace simscanner {
namespace {

constexpr char kEventSource[] = "SimScanner";

void LogReplaced(const std::string& folder, const char* reason) {
    LogSimulatorWarning(kEventStateReplaced, "The simulated scanner's device state in " + folder + " was damaged (" +
                                                 reason + "); it was replaced by a fresh device state.");
}

// error is an errno value from the open, or 0 when the open succeeded but fstat did not confirm a
// regular file.
void LogUnusable(const std::string& folder, int error) {
    LogSimulatorWarning(kEventStateReplaced, "The simulated scanner's device state " + folder +
                                                 "/state.bin is no regular file (" +
                                                 (error ? std::string(std::strerror(error)) : std::string("not a file")) +
                                                 "): the device answers as disconnected.");
}

// Eight bytes at a time: the state check runs at every command.
bool AllZero(const uint8_t* p, size_t n) {
    // Any set bit survives in the OR, so one test at the end is enough. For 20 bytes the first
    // loop takes two words and the second the last four bytes; zero bytes count as all zero. The
    // memcpy lets p have any alignment.
    uint64_t any = 0;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        std::memcpy(&w, p + i, 8);
        any |= w;
    }
    for (; i < n; ++i) any |= p[i];
    return any == 0;
}

// A fresh device state whose working setting memories are the committed ones.
void FreshState(StoredDevice& rec, const DeviceConfig& config) {
    ResetState(rec.state, config, false);
    // The copies come after the reset so that they have the last word. Bytes written to the
    // working memories but never committed are lost here.
    std::memcpy(rec.state.eeprom, rec.committedEeprom, kEepromSize);
    std::memcpy(rec.state.h3t, rec.committedH3t, kH3tSize);
}

}  // namespace

void LogSimulatorWarning(uint32_t eventId, const std::string& text) {
    plat::HANDLE source = plat::RegisterEventSourceA(nullptr, kEventSource);
    // Without an event source the text is dropped, and the caller carries on as usual.
    if (!source) return;
    const char* strings[1] = {text.c_str()};
    plat::ReportEventA(source, plat::EVENTLOG_WARNING_TYPE, 0, eventId, nullptr, 1, 0, strings, nullptr);
    plat::DeregisterEventSource(source);
}

// Stops at the first field that fails and returns its name, which ends up in the event log line.
// The version is tested first because the later fields mean nothing in a record of another layout.
const char* CheckState(const DeviceState& st) {
    if (st.magic != kStateMagic || st.version != kStateVersion) return "unknown state version";
    if (st.connected > 1) return "connection flag";
    if (st.busyCount > kMaxCount) return "busy count";
    if (st.condition > kConditionSkewLoad) return "raised condition";
    if (st.source > kSourceFolder) return "page source";
    if (st.hopperSheets > kMaxCount) return "sheets in the hopper";
    // The countdown and its condition are set together or not at all: raiseIn 3 with kRaiseNone is
    // refused, and so is raiseIn 0 with kRaiseJam.
    if (st.raiseIn > kMaxCount || st.raiseWhat > kRaiseSkewLoad || (st.raiseIn == 0) != (st.raiseWhat == kRaiseNone))
        return "condition raised at a sheet";
    if (st.pauseAsked > 1) return "pause request";
    if (st.separatorShown > 1 || (st.separatorShown && st.separatorIn != 1)) return "separator sheet";
    if (st.unloadJams > kMaxCount) return "unload jams";
    if (st.releaseFails > kMaxCount) return "release failures";
    if (st.inquiryFails > kMaxCount) return "inquiry failures";
    if (st.eepromWriteFails > kMaxCount) return "setting-memory write failures";
    if (st.diagReceiveFails > kMaxCount) return "diagnostic receive failures";
    if (st.diagLength > kDiagAnswerMax) return "diagnostic answer length";
    if (st.powerControl != 0 && st.powerControl != 0x80) return "power control";
    if (st.panelDisable != 0 && st.panelDisable != 0x1FF && st.panelDisable != 0x180) return "panel setting";
    if (st.panelValue > 0xFFFF) return "panel value";
    // The bounded search keeps a path without a terminator from being read past the array; the
    // longest path accepted has 511 characters.
    const size_t folderLength = strnlen(st.folder, sizeof st.folder);
    if (folderLength == sizeof st.folder) return "pages folder length";
    if (st.source == kSourceFolder ? folderLength == 0 : folderLength != 0) return "pages folder";
    for (uint32_t slot = 0; slot < kModePageSlots; ++slot) {
        const uint8_t* p = st.modePages[slot];
        const uint32_t length = ModePageLength(static_cast<uint8_t>(0x29 + slot));
        // The length counts the four zero bytes in front and the page's own two leading bytes, so
        // byte 5 holds what follows them. For a length of 12, byte 5 must be 6 and bytes 12-23
        // zero. A slot whose page has length 0 must be blank throughout.
        bool sound = length == 0 ? AllZero(p, kModePageBytes)
                                 : AllZero(p, 4) && p[4] == 0x29 + slot && p[5] == length - 6 &&
                                       AllZero(p + length, kModePageBytes - length);
        if (!sound) return "mode page length";
    }
    if (st.sheetsQueued > kMaxQueuedSheets || st.everySheet > 1) return "sheet documents";
    // The count was bounded just above, so the loop stays inside the array; entries beyond the
    // count are not looked at.
    for (uint32_t i = 0; i < st.sheetsQueued; ++i)
        if (!SheetLayoutIsSound(st.queuedSheets[i])) return "sheet document";
    if (!SheetLayoutIsSound(st.everySheetLayout)) return "sheet document";
    if (st.buttons[0] != 0 && st.buttons[0] != 0x81) return "button record";
    if (st.buttons[1] != 0 && st.buttons[1] != 2 && st.buttons[1] != 3 && st.buttons[1] != 4) return "pressed button";
    // The limit of 15 on the function number does not apply while button 4 is pressed.
    if ((st.buttons[1] != 4 && st.buttons[6] > 0x0F) || !AllZero(st.buttons + 2, 4) || st.buttons[7] != 0)
        return "button function";
    for (uint32_t slot = 0; slot < kDownloadSlots; ++slot) {
        const Download& d = st.downloads[slot];
        if (d.type != 0 && d.type != kDownloadTypes[slot]) return "download type";
        // A long download is cut, not refused: 10000 bytes sent may leave 6154 kept, but never
        // more kept than sent. An empty slot must have both counts zero.
        if (d.length > kDownloadMax || d.length > d.sent || (d.type == 0 && (d.length != 0 || d.sent != 0)))
            return "download length";
    }
    return nullptr;
}

DeviceStore::DeviceStore(std::string stateFolder, std::string lockName)
    : folder_(std::move(stateFolder)), lockName_(std::move(lockName)) {}

DeviceStore::~DeviceStore() {
    Unmap();
    if (lock_) plat::CloseHandle(lock_);
}

StoredDevice* DeviceStore::Acquire(const DeviceConfig& config, uint32_t timeoutMs) {
    if (!lock_) lock_ = plat::CreateMutex(nullptr, plat::FALSE, lockName_.c_str());
    if (!lock_) return nullptr;
    plat::DWORD w = plat::WaitForSingleObject(lock_, timeoutMs);
    if (w != plat::WAIT_OBJECT_0 && w != plat::WAIT_ABANDONED) return nullptr;
    unusable_ = false;
    // A failed Map leaves record_ null, so the next Acquire tries the file again.
    if (!record_ || remap_) {
        if (!Map(config)) {
            unusable_ = true;
            plat::ReleaseMutex(lock_);
            return nullptr;
        }
    } else {
        MakeSound(config, false);
    }
    return record_;
}

void DeviceStore::Release() {
    if (lock_) plat::ReleaseMutex(lock_);
}

// Runs with the mutex held, so two processes cannot both size and initialise a new file. Pointers
// from an earlier Acquire are invalid afterwards, since the old mapping goes first.
bool DeviceStore::Map(const DeviceConfig& config) {
    Unmap();
    if (!plat::CreateDirectories(folder_)) return false;
    const std::string path = plat::JoinPath(folder_, "state.bin");
    // Only a regular file (or none yet) is a device state: a folder, a link
    // or a pipe at its place is refused, without waiting on it (a pipe is
    // opened without blocking and refused by its kind).
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0) {
        if (!unusableTold_) LogUnusable(folder_, errno);
        unusableTold_ = true;
        return false;
    }
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (!ok) {
        ::close(fd);
        if (!unusableTold_) LogUnusable(folder_, 0);
        unusableTold_ = true;
        return false;
    }
    // A regular file ends the run of refusals, so a later one is logged again.
    unusableTold_ = false;
    const bool newFile = ok && st.st_size == 0;
    // A new file of size 0 counts as wrong too and so takes the same path of sizing and wiping;
    // newFile only keeps it out of the log.
    const bool sizeWrong = ok && st.st_size != static_cast<off_t>(sizeof(StoredDevice));
    // The file gets the record's size before it is mapped, so that no access
    // through the mapping lies beyond its end.
    if (ok && sizeWrong) ok = ::ftruncate(fd, sizeof(StoredDevice)) == 0;
    // The mapping outlives the descriptor, which can therefore be closed whether or not mmap
    // succeeded.
    void* p = ok ? ::mmap(nullptr, sizeof(StoredDevice), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0) : MAP_FAILED;
    ::close(fd);
    if (p == MAP_FAILED) return false;
    record_ = static_cast<StoredDevice*>(p);
    remap_ = false;
    if (sizeWrong) {
        // A new file, or one of another form: the device starts afresh.
        std::memset(static_cast<void*>(record_), 0, sizeof(StoredDevice));
        if (!newFile) LogReplaced(folder_, "the file has the wrong size");
    }
    // A wiped record fails the magic test, and that is how a new file gets its header and EEPROM
    // image. Passing sizeWrong as quiet keeps this from being logged as damage.
    MakeSound(config, sizeWrong);
    return true;
}

void DeviceStore::Unmap() {
    if (record_) ::munmap(record_, sizeof(StoredDevice));
    record_ = nullptr;
}

// Repairs at two levels: a bad header costs the whole record, committed memories included, while a
// bad state behind a sound header is rebuilt from those memories.
void DeviceStore::MakeSound(const DeviceConfig& config, bool quiet) {
    StoredDevice& rec = *record_;
    if (rec.magic != kStoreMagic || rec.version != kStoreVersion || rec.size != sizeof(StoredDevice) ||
        rec.reserved != 0) {
        if (!quiet) LogReplaced(folder_, "unknown file header");
        std::memset(static_cast<void*>(&rec), 0, sizeof rec);
        rec.magic = kStoreMagic;
        rec.version = kStoreVersion;
        rec.size = sizeof(StoredDevice);
        // The committed copy must be filled before FreshState, which copies it into the working
        // memory.
        FillEepromImage(config.eepromImage, rec.committedEeprom, kEepromSize);
        FreshState(rec, config);
        return;
    }
    if (const char* reason = CheckState(rec.state)) {
        if (!quiet) LogReplaced(folder_, reason);
        FreshState(rec, config);
    }
}

}  // namespace simscanner
