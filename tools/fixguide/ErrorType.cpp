/*
 * Sorts a product name into a model group by its prefix and folds bytes 20 to 23 of an error form
 * into one number. ComputeErrorType first tries the rows of states that are no errors; a match
 * clears the record's first three code bytes and gives 0. Otherwise those three bytes form a base
 * code, and the hardware byte is put above it only if the group's join table lists it for that
 * base. The tables are constant, so the result depends only on the name and the four bytes.
 */
#include "tools/fixguide/ErrorType.h"

#include <cstdio>
#include <cstring>
#include <iterator>

namespace fixguide {

namespace {

// The product names the guide serves (prefix tests, in order).
constexpr const char* kSupportedModels[] = {
    "SIMSCAN DX100", "SIMSCAN DX110", "SIMSCAN DX200", "SIMSCAN DX210", "SIMSCAN DV100", "SIMSCAN DV200",
    "SIMSCAN DX89",  "SIMSCAN EN200", "SIMSCAN EN300", "SIMSCAN TM200", "SIMSCAN TM300", "SIMSCAN TM400",
    "SIMSCAN XT100", "SIMSCAN RK100", "SIMSCAN VM100", "SIMSCAN BX100", "SIMSCAN TV100", "SIMSCAN IL100",
    "SIMSCAN SK100", "SIMSCAN JV100", "SIMSCAN GT100", "SIMSCAN PN100", "SIMSCAN ZM100", "SIMSCAN HK100",
    "SIMSCAN KM100", "SIMSCAN PS10",  "SIMSCAN PS20",  "SIMSCAN PS30",  "SIMSCAN PS50",  "SIMSCAN PS60",
    "SIMSCAN UM10",  "SIMSCAN OS10",  "SIMSCAN YB10",  "SIMSCAN OL100", "SIMSCAN OL200", "SIMSCAN AV10",
    "SIMSCAN SC10",  "SIMSCAN SC20",
};
// The count is fixed here so that adding or losing a name stops the build until the number is
// changed too. Entries are prefixes, so "SIMSCAN PS10" also admits longer names that begin with
// it.
static_assert(std::size(kSupportedModels) == 38);

// The models of group B (tested first) and of group A; every other name is in group C.
constexpr const char* kGroupB[] = {"SIMSCAN XT100A", "SIMSCAN VM100A"};
// "SIMSCAN XT100" and "SIMSCAN VM100" are also prefixes of the two group B names, which is why B
// has to be tested before A.
constexpr const char* kGroupA[] = {"SIMSCAN XT100", "SIMSCAN RK100", "SIMSCAN VM100", "SIMSCAN BX100",
                                   "SIMSCAN TV100", "SIMSCAN IL100", "SIMSCAN SK100", "SIMSCAN GT100"};
static_assert(std::size(kGroupB) == 2 && std::size(kGroupA) == 8);

// A base code and the hardware codes that join it: hex bytes and ranges
// ("39-3E"), separated by blanks.
struct JoinRow {
    // Class without bit 7, then asc, then ascq: 0x044400 is class 04, asc 44, ascq 00.
    uint32_t base;
    const char* hardwareCodes;
};

// The groups have separate tables because the same base can take different hardware codes: base
// 0x048005 with hardware C4 becomes 0xC4048005 in group C but stays 0x048005 in A and B.
constexpr JoinRow kJoinA[] = {
    {0x038001, "39 5A"},
    {0x038002, "4A"},
    {0x044400, "02 03 92-94 E4-E6 E9 EA F0"},
    {0x048005, "10 87"},
    {0x048006, "72-75 7E"},
};

constexpr JoinRow kJoinB[] = {
    {0x038001, "31 34 35 39-3E 50-52 5A-5C"},
    {0x038002, "40 4A"},
    {0x038003, "20"},
    {0x038007, "53-56"},
    {0x038008, "01-06 61 64 65"},
    {0x038010, "B4 BA"},
    {0x038031, "23 24"},
    {0x044400, "02 03 11-15 17 1B 86 92-94 D2 E4-E6 E9 EA F0 F1 F4"},
    {0x048003, "84"},
    {0x048004, "80-83 88-8A"},
    {0x048005, "10 87 C0-C3"},
    {0x048006, "72-75 7E"},
    {0x048007, "EC"},
    {0x048008, "ED EE"},
    {0x048010, "B2 B3 B5 B6 B8 B9 BB BC BE BF"},
    {0x048011, "B1"},
    {0x052000, "FA"}, {0x052400, "FA"}, {0x052500, "FA"}, {0x052600, "FA"}, {0x052C00, "FA"},
    {0x060000, "FB"},
    {0x0B4300, "FC"}, {0x0B4500, "FC"}, {0x0B4700, "FC"}, {0x0B4800, "FC"}, {0x0B4E00, "FC"}, {0x0B8001, "FC"},
};

constexpr JoinRow kJoinC[] = {
    {0x038001, "25 31 32 34-37 39-3E 50-52 54 5A-5C"},
    {0x038002, "40 41 4A"},
    {0x038003, "20"},
    {0x038007, "53-56 58"},
    {0x038008, "01-07 61 64 65"},
    {0x038010, "B4 BA"},
    {0x038014, "B9"},
    {0x038030, "21 22"},
    {0x038031, "23 24"},
    {0x044400, "02 03 11-15 17 1B 1C 86 8E 92-94 D2 D3 E4-E6 E9 EA F0-F2 F4-F8"},
    {0x048001, "81"},
    {0x048003, "84 85"},
    {0x048004, "80-83 86 88-8D 8F-91"},
    {0x048005, "10 87 C0-C4"},
    {0x048006, "72-75 7E"},
    {0x048007, "EC"},
    {0x048008, "ED EE"},
    {0x048010, "B2 B3 B5 B6 B8 B9 BB BC BE BF"},
    {0x048011, "B1 F9"},
    {0x050000, "20"},
    {0x052000, "FA"}, {0x052400, "FA"}, {0x052500, "FA"}, {0x052600, "FA"}, {0x052C00, "FA"},
    {0x060000, "FB"},
    {0x0B4300, "FC"}, {0x0B4500, "FC"}, {0x0B4700, "FC"}, {0x0B4800, "FC"}, {0x0B4E00, "FC"}, {0x0B8001, "FC"},
};

// Whether code is one of the hex bytes or ranges of list.
bool ListHolds(const char* list, uint8_t code) {
    // Each entry must start with a hex digit. On other characters strtoul stops where it began,
    // and p would not move on.
    for (const char* p = list; *p;) {
        if (*p == ' ') {
            ++p;
            continue;
        }
        char* end = nullptr;
        const unsigned long first = std::strtoul(p, &end, 16);
        unsigned long last = first;
        // A range includes both ends: for "92-94" the first call stops at the dash, the second
        // reads 94, and code 93 matches. A single byte is a range with equal ends.
        if (*end == '-') last = std::strtoul(end + 1, &end, 16);
        if (code >= first && code <= last) return true;
        p = end;
    }
    return false;
}

// The states that are no errors. The sense byte is compared whole (bit 7
// included) unless the row says otherwise; hw < 0 means any hardware code.
enum class ClassTest { Exact, ExactOr83, LowNibble3 };
struct ClearRow {
    ClassTest test;
    uint8_t errorClass;
    uint8_t asc, ascq;
    // Two accepted values, not the ends of a range: 0x20 and 0x24 match those two codes but not
    // 0x22.
    int hardware1, hardware2;  // -1: any
    bool a, b, c;
};
constexpr ClearRow kClearRows[] = {
    {ClassTest::Exact, 0x03, 0x80, 0x13, -1, -1, true, true, true},
    {ClassTest::Exact, 0x06, 0x00, 0x00, -1, -1, true, true, true},
    {ClassTest::ExactOr83, 0x03, 0x80, 0x03, -1, -1, true, true, true},
    {ClassTest::Exact, 0x02, 0x00, 0x00, -1, -1, true, true, true},
    {ClassTest::ExactOr83, 0x03, 0x80, 0x20, -1, -1, false, true, true},
    {ClassTest::LowNibble3, 0x03, 0x80, 0x04, 0x00, 0x00, false, true, true},
    {ClassTest::LowNibble3, 0x03, 0x80, 0x04, 0x20, 0x20, false, false, true},
    {ClassTest::LowNibble3, 0x03, 0x80, 0x32, 0x20, 0x24, false, false, true},
};

// A row counts only for the groups whose flag it sets; class, asc, ascq and hardware code must
// then all match.
bool Clears(const ClearRow& r, CodeGroup g, uint8_t cls, uint8_t asc, uint8_t ascq, uint8_t hw) {
    if (!(g == CodeGroup::A ? r.a : g == CodeGroup::B ? r.b : r.c)) return false;
    // Only Exact reads the row's errorClass. ExactOr83 takes 03 or 83, and LowNibble3 takes every
    // byte ending in 3, such as 03, 13 or 83.
    const bool classMatches = r.test == ClassTest::Exact       ? cls == r.errorClass
                              : r.test == ClassTest::ExactOr83 ? (cls == 0x03 || cls == 0x83)
                                                               : (cls & 0x0F) == 3;
    const bool hwMatches = r.hardware1 < 0 || hw == r.hardware1 || hw == r.hardware2;
    return classMatches && asc == r.asc && ascq == r.ascq && hwMatches;
}

template <size_t N>
bool Joins(const JoinRow (&rows)[N], uint32_t base, uint8_t hw) {
    for (const JoinRow& r : rows)
        if (r.base == base && ListHolds(r.hardwareCodes, hw)) return true;
    return false;
}

}  // namespace

// A name shorter than the prefix compares as unequal, so short and empty names need no check of
// their own.
bool RztDeviceID::IsModel(const char* prefix) const { return name_.compare(0, std::strlen(prefix), prefix) == 0; }

CodeGroup GroupOf(const std::string& productName) {
    const RztDeviceID id(productName);
    for (const char* m : kGroupB)
        if (id.IsModel(m)) return CodeGroup::B;
    for (const char* m : kGroupA)
        if (id.IsModel(m)) return CodeGroup::A;
    return CodeGroup::C;
}

bool IsSupportedModel(const std::string& productName) {
    const RztDeviceID id(productName);
    for (const char* m : kSupportedModels)
        if (id.IsModel(m)) return true;
    return false;
}

uint32_t ComputeErrorType(const std::string& productName, uint8_t* record) {
    const CodeGroup group = GroupOf(productName);
    const uint8_t cls = record[20], asc = record[21], ascq = record[22], hw = record[23];
    // This must come before the base is built, since the rows see bit 7 and the base does not.
    // Bytes 03 80 13 give 0, while 83 80 13 match no row and give 0x038013.
    for (const ClearRow& r : kClearRows) {
        if (Clears(r, group, cls, asc, ascq, hw)) {
            // The zeros tell the caller, which reads the same record afterwards, that there is no
            // error. The hardware byte is left as it was.
            record[20] = record[21] = record[22] = 0;
            return 0;
        }
    }
    const uint32_t base = (uint32_t{cls & 0x7Fu} << 16) | (uint32_t{asc} << 8) | ascq;
    const bool joins = group == CodeGroup::A   ? Joins(kJoinA, base, hw)
                       : group == CodeGroup::B ? Joins(kJoinB, base, hw)
                                               : Joins(kJoinC, base, hw);
    // In group C, bytes 04 44 00 with hardware 92 give 0x92044400; with hardware 05, which is not
    // listed, they give 0x044400.
    return joins ? (uint32_t{hw} << 24) | base : base;
}

std::string ErrorTypeKey(uint32_t code) {
    // Zero padding is part of the key: 0x044400 becomes "00044400". Eight digits and the
    // terminator fit in 12 bytes.
    char key[12];
    std::snprintf(key, sizeof key, "%08x", code);
    return key;
}

}  // namespace fixguide
