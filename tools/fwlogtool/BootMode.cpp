// The boot-mode query: which firmware modules of a scanner run their boot
// firmware, the version fields of the boot-mode record and the hardware
// status the collection run shows.
#include "tools/fwlogtool/Readers.h"

#include "tools/fwlogtool/DeviceAccess.h"
#include "tools/fwlogtool/ModelLists.h"
#include "tools/fwlogtool/TraceLog.h"

#include <cstring>

namespace fwlogtool {

namespace {

// Filled by COM_GetBootMode and read later through HardwareStatusStore; each keeps its content
// until a call reads that status again.
std::uint8_t g_status1[kHardwareStatusStoreSize];
std::uint8_t g_status2[kHardwareStatusStoreSize];

// Big-endian order makes numeric comparison match text order: "0090" becomes 0x30303930, below
// "0100" at 0x30313030.
std::uint32_t BE32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}
constexpr std::uint32_t Chars(const char (&t)[5]) {
    return std::uint32_t(std::uint8_t(t[0])) << 24 | std::uint32_t(std::uint8_t(t[1])) << 16 |
           std::uint32_t(std::uint8_t(t[2])) << 8 | std::uint8_t(t[3]);
}
// Four characters followed by a zero byte compared byte by byte: the same as
// comparing them as big-endian numbers.
bool AtMost(std::uint32_t field, std::uint32_t limit) { return field <= limit; }
// Zero, all ones and four spaces count as an absent field.
bool Present(std::uint32_t field) { return field != 0 && field != 0xFFFFFFFFu && field != 0x20202020u; }
// The bounds are the characters "B000" and "BFFF", so "B100" (0x42313030) lies inside.
bool InBbRange(std::uint32_t field) { return field >= 0x42303030u && field <= 0x42464646u; }

bool UsesBootDigits(const char* m) {
    // Nobra's sibling, Nobra, the Dulva family and its further line models,
    // Resma, Ostiv/Hesko, the second-series pair and the duplex model.
    return Has(m, kNobraSibling) || Has(m, kNobra) || InList(m, Models::DulvaFamily) ||
           InList(m, Models::ZVariants) || Has(m, kResma) || Has(m, kOstivHesko) ||
           InList(m, Models::SecondSeries) || Has(m, kDuplexModel);
}

}  // namespace

std::uint8_t* HardwareStatusStore(int which) { return which == 2 ? g_status2 : g_status1; }

// Returns 0 for normal operation, a positive bit mask of modules in boot mode, or the failing
// call's own code. On failure record[24] tells the stage: 5 for the version query, 3 and 4 for the
// first and second hardware status. The early return for kKemlo leaves record untouched.
int COM_GetBootMode(const char* model, const char* logPath, std::uint8_t* record, int index) {
    AppendTrace(",,COM_GetBootMode\r\n");
    if (Has(model, kKemlo)) return 0;
    std::memset(record, 0, kBootModeRecordSize);
    std::uint8_t revision[4] = {};
    // An index outside the table leaves the revision zero, which passes the "at most 0100" test
    // below.
    if (index >= 0 && index < kMaxScanners) std::memcpy(revision, ScannerTable().rows[index].inquiry + 32, 4);
    const bool rasko = InBothForms(model, Models::RaskoPair);
    const bool jorva = InBothForms(model, Models::JorvaTrio);
    const bool vemor = InBothForms(model, Models::Vemor);
    const bool soc = InList(model, Models::SocModels);
    const bool upright = InList(model, Models::UprightPersonal);
    bool boot = (rasko || jorva || vemor || soc || upright) && AtMost(BE32(revision), Chars("0100"));

    std::uint8_t answer[128] = {};
    int rc = COM_GetFirmVersion(model, logPath, answer, index);
    if (rc != 1) rc = COM_GetFirmVersion(model, logPath, answer, index);
    if (rc != 1) {
        record[24] = 5;
        return rc;
    }
    // For these models the version answer replaces the revision test. Here "0100" itself is not
    // boot firmware, whereas the revision test includes it.
    if (UsesBootDigits(model)) {
        bool zero = true;
        for (int i = 0; i < 8; ++i) zero = zero && answer[i] == 0;
        boot = zero || BE32(answer) < Chars("0100") || answer[0] != '0';
    }
    std::uint32_t f[5];
    for (int i = 0; i < 5; ++i) f[i] = BE32(answer + 4 * i);
    // Only the rasko models use the fifth field; zero makes it absent, so the record gets spaces
    // there.
    if (!rasko) f[4] = 0;

    int mask = 0;
    const std::uint32_t v0100 = Chars("0100");
    if (vemor) {
        // Letters sort after digits, so "0999" is below "0A00" and sets the bit, as does an
        // all-zero field.
        if (f[0] < Chars("0A00")) mask |= 1;
        if (InBbRange(f[1])) mask |= 2;
        if (InBbRange(f[2])) mask |= 4;
    } else if (jorva) {
        if (boot) mask = 1;
        else {
            if (InBbRange(f[1])) mask |= 2;
            if (Present(f[2]) && AtMost(f[2], v0100)) mask |= 4;
        }
    } else if (rasko) {
        if (boot) mask = 1;
        else {
            if (Present(f[1]) && AtMost(f[1], v0100)) mask |= 2;
            if (Present(f[2]) && AtMost(f[2], v0100)) mask |= 4;
            if (Present(f[3]) && AtMost(f[3], v0100)) mask |= 8;
            if (Present(f[4]) && (AtMost(f[4], v0100) || f[4] == Chars("0A00"))) mask |= 0x10;
        }
    } else {
        if (boot) mask = 1;
        else if (Present(f[2]) && AtMost(f[2], v0100)) mask = 4;
    }

    std::uint8_t development = 0;
    if (mask == 0) {
        // Flags a field whose first two characters sort above "0@" and whose last two are not
        // "00": "0A01" sets it, while "0A00" and "0102" do not.
        for (std::uint32_t v : f)
            if (Present(v) && (v >> 16) > 0x3040u && (v & 0xFFFFu) != Chars("0000") >> 16) development = 1;
    }
    for (int i = 0; i < 5; ++i) {
        if (Present(f[i])) std::memcpy(record + 4 * i, answer + 4 * i, 4);
        else std::memset(record + 4 * i, ' ', 4);
    }
    std::memcpy(record + 20, revision, 4);
    record[26] = development;
    // In boot mode the hardware status is not requested, and record[24] stays 0.
    if (mask != 0) return mask;

    std::uint8_t work[64] = {};
    const bool secondStatus = index >= 0 && index < kMaxScanners && (ScannerTable().rows[index].pageF0[43] & 0x08) &&
                              !soc && !upright;
    // Cleared before the query, so a failure leaves zeros and not an earlier scanner's status.
    std::memset(g_status1, 0, sizeof g_status1);
    rc = COM_GetHardwareStatus(model, work, 32, index);
    if (rc != 1) {
        record[24] = 3;
        return rc;
    }
    std::memcpy(g_status1, work, 32);
    if (secondStatus) {
        std::memset(g_status2, 0, sizeof g_status2);
        std::memset(work, 0, sizeof work);
        rc = COM_GetHardwareStatus2(model, work, 2, index);
        if (rc != 1) {
            record[24] = 4;
            return rc;
        }
        std::memcpy(g_status2, work, 2);
        // The second status byte takes the place that the first status fills for other scanners.
        record[24] = work[1];
    } else {
        record[24] = g_status1[1];
    }
    return 0;
}

}  // namespace fwlogtool
