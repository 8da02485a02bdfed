/*
 * Remembers the last settings of each halftone method, so that changing the method does not lose
 * those of the others. LoadRecordMethod takes a job record apart into the memory, and
 * WriteRecordMethod builds the record's method, filter and noise words from the current method.
 * Both go through the same codes, with the method in the top four bits. The small converters keep
 * unknown filter and noise values out of the memory.
 */
#include "companions/mondrel/MethodMemory.h"

#include "companions/mondrel/Mondrel.h"

#include <cstdio>

namespace mondrel {
namespace methodmemory {

// The index is the filter's position, and 0 stands for no filter. The searches therefore start at
// 1 and return 0 when nothing matches.
constexpr uint32_t kFilterCodes[5] = {0, 0x02330000, 0x02350000, 0x01330000, 0x03330000};

}  // namespace methodmemory

MethodMemory& TheMethodMemory() {
    static MethodMemory memory;
    return memory;
}

uint32_t CanonicalFilter(uint32_t flt) {
    const uint32_t code = flt & 0xFFFF0000u;
    for (int i = 1; i < 5; ++i)
        if (code == methodmemory::kFilterCodes[i]) return code;
    return 0;
}

// Expects a code from CanonicalFilter: the whole word is compared, so a set low bit, as in
// 0x02330001, gives 0.
int FilterPosition(uint32_t code) {
    for (int i = 1; i < 5; ++i)
        if (code == methodmemory::kFilterCodes[i]) return i;
    return 0;
}

uint32_t FilterCode(int position) { return position >= 1 && position <= 4 ? methodmemory::kFilterCodes[position] : 0; }

uint32_t NoiseWord(uint32_t nrs) {
    // Keeps bits 1 to 4, and of the high half only the exact values 1 and 2. 0x00020007 becomes
    // 0x00020006, while 0x0003001F becomes 0x1E.
    uint32_t word = nrs & 0x1E;
    if ((nrs >> 16) == 1) word += 0x10000;
    if ((nrs >> 16) == 2) word += 0x20000;
    return word;
}

int MethodIndexOf(uint32_t code) {
    for (int i = 0; i < kMethodCount; ++i)
        if (kMethodCodes[i] == (code & 0xF0000000u)) return i;
    return kFixed;
}

void LoadRecordMethod(const MondrelParam& m, MethodMemory& memory) {
    const uint32_t code = m.thr & 0xF0000000u;
    // The method's word: its code and its bits of the record's threshold
    // word; the record's filter becomes the method's.
    auto keep = [&](uint32_t& word, uint32_t bits, int filter) {
        // For the dither, 0x8CFF1234 is stored as 0x807F1234: bits outside the method's mask are
        // dropped and the code is put back.
        word = code | (m.thr & bits);
        memory.filter[filter] = CanonicalFilter(m.flt);
        memory.current = code;
    };
    switch (code) {
    case 0x10000000:
        memory.ocrtvq = 0x10000000 | (m.thr & 0x00001307);
        memory.noise = NoiseWord(m.nrs);
        memory.current = 0x10000000;
        break;
    case 0x20000000: keep(memory.formtvq, 0x0000FFFF, kFilterForms); break;
    case 0x80000000: keep(memory.dither, 0x037FFFFF, kFilterDither); break;
    case 0x90000000: keep(memory.minave, 0x007FFFFF, kFilterMinAve); break;
    case 0xA0000000: keep(memory.random, 0x00FFFFFF, kFilterRandom); break;
    default:  // fixed threshold, and the methods the dialog does not offer
        // Only the low byte survives, so a record with method 0x3 is remembered as a fixed
        // threshold.
        memory.threshold = m.thr & 0xFF;
        memory.filter[kFilterFixed] = CanonicalFilter(m.flt);
        memory.current = 0;
        break;
    }
}

void WriteRecordMethod(const MethodMemory& memory, MondrelParam& m) {
    // Cleared first, since only the OCR case sets it; a noise word from an earlier method would
    // otherwise stay in the record.
    m.nrs = 0;
    switch (MethodIndexOf(memory.current)) {
    case kOcr: m.flt = 0, m.thr = memory.ocrtvq, m.nrs = memory.noise; break;
    case kForms: m.flt = memory.filter[kFilterForms], m.thr = memory.formtvq; break;
    case kDither: m.flt = memory.filter[kFilterDither], m.thr = memory.dither; break;
    case kMinAve: m.flt = memory.filter[kFilterMinAve], m.thr = memory.minave; break;
    case kRandom: m.flt = memory.filter[kFilterRandom], m.thr = memory.random; break;
    default: m.flt = memory.filter[kFilterFixed], m.thr = memory.threshold & 0x0FFFFFFF; break;
    }
}

void DumpMethodMemory(const MethodMemory& memory) {
    // Opening with r+ fails when the file does not exist, so the dump is written only if someone
    // has created it beforehand. The append mode used below would create it.
    std::FILE* probe = std::fopen("dmpdlg.txt", "r+");
    if (!probe) return;
    std::fclose(probe);
    std::FILE* f = std::fopen("dmpdlg.txt", "a");
    if (!f) return;
    const int current = MethodIndexOf(memory.current);
    struct Line {
        const char* format;
        // The order must match the indexes of MethodIndexOf, which decide the line that gets the
        // star.
        uint32_t word, second;
    } lines[kMethodCount] = {
        {"THRESHOLD :%#016x <FLT :%#016x>\n", memory.threshold, memory.filter[kFilterFixed]},
        {"OCRTVQ    :%#016x <NRS :%#016x>\n", memory.ocrtvq, memory.noise},
        {"FORMTVQ   :%#016x <FLT :%#016x>\n", memory.formtvq, memory.filter[kFilterForms]},
        {"DITHER    :%#016x <FLT :%#016x>\n", memory.dither, memory.filter[kFilterDither]},
        {"MINAVE    :%#016x <FLT :%#016x>\n", memory.minave, memory.filter[kFilterMinAve]},
        {"RANDOM    :%#016x <FLT :%#016x>\n", memory.random, memory.filter[kFilterRandom]},
    };
    std::fputs("\n", f);
    for (int i = 0; i < kMethodCount; ++i) {
        std::fputs(i == current ? "*" : " ", f);
        std::fprintf(f, lines[i].format, lines[i].word, lines[i].second);
    }
    std::fclose(f);
}

}  // namespace mondrel
