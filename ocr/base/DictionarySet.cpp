/*
 * Loads the recognition dictionaries into a DictionarySet and releases them again. The files are
 * checked against their checksums first; the three management files then give the record counts
 * and category ranges, and these counts size the arrays that the selected dictionaries fill. A
 * reduction table and a category index are optional. The order matters, because each later read is
 * bounded by the counts read before it. Once the set starts to own memory, a failure goes through
 * ReleaseLoaded, so no half-filled arrays remain.
 */
#include "ocr/base/DictionarySet.h"

#include "ocr/base/FastDetailMatch.h"
#include "ocr/base/ReductionTable.h"
#include "ocr/base/TrackedAlloc.h"
#include "platform/base/FileSums.h"
#include "platform/base/FileView.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace {

constexpr uint32_t kOk = 0, kNoMemory = 1, kCannotOpen = 4, kReadError = 5, kFormat = 6;
// The classifier numbers categories in 16 bits.
constexpr uint32_t kMaxCategories = 65536;

// The keys of a management file in block order: MOJI_NUM takes one value,
// the category keys a (start, end) pair each.
constexpr const char* kManagementKeys[] = {
    "MOJI_NUM",    "YOKO_ALL",   "TATE_ALL",   "SYMBOL_F",     "HIRAGANA_F",    "KATAKANA_F",    "SYMBOL_COM_F",
    "NUM_F",       "ALPH_UPPERF", "ALPH_LOWERF", "HIRAGANA_COMF", "KATAKANA_COMF", "KANJI",         "SYMBOL_H",
    "NUMH",        "ALPH_UPPERH", "ALPH_LOWERH", "HIRAGANA_H",   "KATAKANA_H",    "SYMBOL_T",      "HIRAGANA_T",
    "KATAKANA_T",  "RESERVE1",   "RESERVE2",   "RESERVE3",     "KANJI2",
};
// Key k owns words 2k and 2k + 1 of a block, so 26 keys need 52 words. Adding a key means changing
// the block size and the line count too.
static_assert(sizeof(kManagementKeys) / sizeof(kManagementKeys[0]) * 2 == kCategoryBlockWords);
constexpr int kManagementLines = 26;

constexpr const char* kSeparators = " \t\r\n";

// A loader's file mapped once: the checksum is taken from the mapping and
// the readers read it through a stream over the same copy. Null when the
// path is not given or the mapping cannot be had (the file is then opened
// and read as before, with the same results).
std::unique_ptr<plat::FileView> MapFile(const char* path) {
    if (!path) return nullptr;
    std::unique_ptr<plat::FileView> view(new (std::nothrow) plat::FileView(path));
    if (!view || view->state() != plat::FileView::State::Open) return nullptr;
    return view;
}

// Owns a stream over a file or over its mapped copy. A mapped view must outlive the stream, which
// reads straight from the view's memory.
struct DictionarySetFile {
    std::FILE* f = nullptr;
    long size = -1;  // known from the mapping, else -1
    explicit DictionarySetFile(const char* path, const plat::FileView* view = nullptr) {
        if (!path) return;
        if (view) {
            // A stream over the mapped content (read only: it is never written).
            f = ::fmemopen(const_cast<uint8_t*>(view->data()), view->size(), "r");
            // If no stream can be made over the mapping, the file is opened by path instead and
            // size stays -1, so a caller has to measure it.
            if (f) {
                size = static_cast<long>(view->size());
                return;
            }
        }
        f = std::fopen(path, "rb");
    }
    ~DictionarySetFile() { Close(); }
    // A copy would close the same stream twice.
    DictionarySetFile(const DictionarySetFile&) = delete;
    DictionarySetFile& operator=(const DictionarySetFile&) = delete;
    void Close() {
        if (f) std::fclose(f);
        // The null lets the destructor run after an explicit Close.
        f = nullptr;
    }
};

// Tells a device error from a file that simply ends too soon; the latter counts as a wrong format.
uint32_t ShortRead(std::FILE* f) { return std::ferror(f) ? kReadError : kFormat; }

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// The file's size, or -1.
long FileSize(std::FILE* f) {
    const long at = std::ftell(f);
    if (at < 0 || std::fseek(f, 0, SEEK_END) != 0) return -1;
    const long size = std::ftell(f);
    return std::fseek(f, at, SEEK_SET) == 0 ? size : -1;
}

void ReleaseBasicIndex(DictionarySet* set) {
    if (!set->basic_index) return;
    // The array ends at its first null. Entries are filled from the front, so this also frees an
    // index that was only partly read.
    for (size_t i = 0; set->basic_index[i]; ++i) OCR_FREE(set->basic_index[i]);
    OCR_FREE(set->basic_index);
    set->basic_index = nullptr;
}

// The bucket count must be the one the table was allocated with. Vectors not reached by a failed
// read are still null from the zeroed allocation.
void ReleaseTables(uint32_t** table, uint16_t buckets) {
    if (!table) return;
    for (uint16_t b = 0; b < buckets; ++b) OCR_FREE(table[b]);
    OCR_FREE(table);
}

// Reads one table of a section: buckets vectors of words u32 each.
uint32_t ReadIndexTable(std::FILE* f, uint16_t buckets, uint32_t words, uint32_t*** out) {
    // Room for one more pointer: the array stays null-terminated for release.
    auto** table = static_cast<uint32_t**>(OCR_CALLOC(static_cast<size_t>(buckets) + 1, sizeof(uint32_t*)));
    if (!table) return kNoMemory;
    *out = table;
    // The table is already in the caller's slot here, so vectors read before a failure can be
    // found and released.
    for (uint16_t b = 0; b < buckets; ++b) {
        // At least one word is requested, so a null pointer can only mean that memory ran out.
        table[b] = static_cast<uint32_t*>(OCR_CALLOC(words ? words : 1, sizeof(uint32_t)));
        if (!table[b]) return kNoMemory;
        // The vector in one read, then its little-endian words in place.
        uint32_t* vector = table[b];
        if (words && std::fread(vector, 4, words, f) != words) return ShortRead(f);
        // The four bytes of a word are all read before that word is stored, so converting in place
        // is sound: 01 02 00 00 becomes 513 on any host.
        const auto* v = reinterpret_cast<const uint8_t*>(vector);
        for (uint32_t w = 0; w < words; ++w, v += 4)
            vector[w] = static_cast<uint32_t>(v[0] | v[1] << 8 | v[2] << 16 | static_cast<uint32_t>(v[3]) << 24);
    }
    return kOk;
}

// Releases everything the loader allocates.
void ReleaseLoaded(DictionarySet* set) {
    OCR_FREE(set->reduction_data[0]);
    OCR_FREE(set->reduction_data[1]);
    set->reduction_data[0] = set->reduction_data[1] = nullptr;
    set->reduction_loaded = 0;
    OCR_FREE(set->code_list);
    set->code_list = nullptr;
    OCR_ALIGNED_FREE(set->coarse_features);
    OCR_ALIGNED_FREE(set->detail_features);
    set->coarse_features = nullptr;
    set->detail_features = nullptr;
    OCR_FREE(set->record_buffer);
    set->record_buffer = nullptr;
    fast_detail_match_free(set->fast_match_table);
    set->fast_match_table = nullptr;
    release_category_index(set);
    ReleaseBasicIndex(set);
    set->code_count = 0;
}

}  // namespace

// One set shared by the whole process, zeroed at first use. The language guards only its
// construction, so this function gives no protection to later changes.
DictionarySet& engine_dictionary_set() {
    static DictionarySet set{};
    return set;
}

uint32_t read_management_file(std::FILE* f, bool basic, uint16_t block[kCategoryBlockWords]) {
    // A key that the file does not mention keeps 0 for its values.
    std::memset(block, 0, kCategoryBlockWords * sizeof(uint16_t));
    char line[512];
    if (!std::fgets(line, sizeof(line), f)) return std::ferror(f) ? kReadError : kFormat;
    char* save = nullptr;
    const char* first = strtok_r(line, kSeparators, &save);
    if (!first || std::strcmp(first, basic ? "BASICKANRIFILE" : "USERKANRIFILE") != 0) return kFormat;
    // Up to 26 lines follow the keyword. The file may end earlier, but a blank line within them is
    // refused.
    for (int n = 0; n < kManagementLines; ++n) {
        if (!std::fgets(line, sizeof(line), f)) {
            if (std::ferror(f)) return kReadError;
            break;
        }
        const char* name = strtok_r(line, kSeparators, &save);
        if (!name) return kFormat;
        int key = -1;
        for (int k = 0; k < kManagementLines; ++k)
            if (std::strcmp(name, kManagementKeys[k]) == 0) key = k;
        // An unknown key is skipped, yet it still uses up one of the 26 lines.
        if (key < 0) continue;
        const char* v1 = strtok_r(nullptr, kSeparators, &save);
        const char* v2 = strtok_r(nullptr, kSeparators, &save);
        // The first key needs one value, the others need both a start and an end.
        if (!v1 || (key > 0 && !v2)) return kFormat;
        if (key == 0) {
            // The record count goes to word 1 and word 0 stays 0. A line "YOKO_ALL 0 500" sets
            // words 2 and 3; if a key is repeated, its last line wins.
            block[1] = static_cast<uint16_t>(std::atoi(v1));
        } else {
            block[2 * key] = static_cast<uint16_t>(std::atoi(v1));
            block[2 * key + 1] = static_cast<uint16_t>(std::atoi(v2));
        }
    }
    return kOk;
}

// Appends one dictionary's records at *next, which the caller carries from one dictionary to the
// next. The record buffer and feature arrays must exist already, and basic_index too for the basic
// dictionary.
uint32_t read_dictionary_records(std::FILE* f, bool basic, uint16_t count, DictionarySet* set, uint32_t* next) {
    uint8_t header[kDictionaryHeaderBytes];
    if (std::fread(header, 1, sizeof(header), f) != sizeof(header)) return ShortRead(f);
    const char* keyword = basic ? "BASICDICFILE" : "USERDICFILE30";
    // The comparison includes the closing zero byte, so a longer keyword with the same beginning
    // does not match.
    if (std::memcmp(header, keyword, std::strlen(keyword) + 1) != 0) return kFormat;
    uint8_t* rec = set->record_buffer;
    uint16_t previous = 0, run = 0, ordinal = 0;
    for (uint32_t r = 0; r < count; ++r) {
        if (*next >= set->code_count) return kFormat;  // more records than the management files give
        if (std::fread(rec, 1, kDictionaryRecordBytes, f) != kDictionaryRecordBytes) return ShortRead(f);
        const uint32_t i = (*next)++;
        const uint16_t code = Le16(rec);
        set->code_list[i] = code;
        // A record holds its code at byte 0, the coarse features from byte 2 and the detail
        // features from byte 18. All three go to the same position i of their arrays.
        std::memcpy(set->coarse_features + static_cast<size_t>(i) * kCoarseBytes, rec + 2, kCoarseBytes);
        std::memcpy(set->detail_features + static_cast<size_t>(i) * kDetailBytes, rec + 18, kDetailBytes);
        // Only the basic dictionary gets index entries; user records are finished here.
        if (!basic) continue;
        if (r == 0) previous = code;
        // Numbers the records within a run of equal codes, and the runs themselves. Codes A, A, B
        // give ordinal and run (0, 0), (1, 0), (0, 1). A code that returns after another one
        // starts a new run.
        if (code != previous) {
            ++run;
            previous = code;
            ordinal = 0;
        }
        auto* entry = static_cast<BasicIndexEntry*>(OCR_MALLOC(sizeof(BasicIndexEntry)));
        if (!entry) return kNoMemory;
        *entry = BasicIndexEntry{code, ordinal, static_cast<uint16_t>(r), run};
        // The basic dictionary is read first, from position 0, so r is also the record's position
        // in the feature arrays.
        set->basic_index[r] = entry;
        ++ordinal;
    }
    return kOk;
}

void release_category_index(DictionarySet* set) {
    for (int s = 0; s < kIndexSections; ++s) {
        // Both tables of a section share one bucket count, which may be reset only after they are
        // freed.
        ReleaseTables(set->index_table_1[s], set->bucket_counts[s]);
        ReleaseTables(set->index_table_2[s], set->bucket_counts[s]);
        set->index_table_1[s] = set->index_table_2[s] = nullptr;
        set->bucket_counts[s] = 0;
    }
    OCR_FREE(set->bit_count_table);
    set->bit_count_table = nullptr;
    set->index_loaded = 0;
}

uint32_t read_category_index(std::FILE* f, DictionarySet* set) {
    uint32_t r = kOk;
    for (int s = 0; s < kIndexSections && r == kOk; ++s) {
        uint8_t head[4];
        if (std::fread(head, 1, 4, f) != 4) {
            r = ShortRead(f);
            break;
        }
        const uint16_t words = Le16(head), width = Le16(head + 2);
        // Every section's vectors are read with the one word count the set
        // keeps, so sections that disagree on it are refused.
        if (width == 0 || (s > 0 && words != set->index_words)) {
            r = kFormat;
            break;
        }
        set->index_words = words;
        set->bucket_width = width;
        // A width of 16 gives 16 buckets. The count is stored before the tables are read, because
        // the release after a failed read depends on it.
        set->bucket_counts[s] = static_cast<uint16_t>(256 / width);
        r = ReadIndexTable(f, set->bucket_counts[s], words, &set->index_table_1[s]);
        if (r == kOk) r = ReadIndexTable(f, set->bucket_counts[s], words, &set->index_table_2[s]);
    }
    if (r != kOk) release_category_index(set);
    return r;
}

// Expects a set that is zeroed or released: some pointers are not cleared here, and a failure
// frees whatever they hold. has_sse2 must be set beforehand, as it decides whether the fast match
// table is built.
uint32_t load_dictionary_set(const char* const paths[8], uint32_t mask, DictionarySet* set) {
    set->reduction_data[0] = set->reduction_data[1] = nullptr;
    set->code_list = nullptr;
    set->coarse_features = nullptr;
    set->detail_features = nullptr;
    std::memset(set->category_blocks, 0, sizeof(set->category_blocks));

    // A file the dictionary's checksum list names must match it: a damaged
    // copy reads as other templates, ranges or projections and would
    // recognise wrongly without any other sign.
    // Each file the loader reads itself is mapped once and checked and read
    // from that copy; the reduction table is read by its own loader.
    std::unique_ptr<plat::FileView> views[8];
    for (int p = 0; p < 8; ++p) {
        if (!paths[p]) continue;
        if (p != kPathReduction) views[p] = MapFile(paths[p]);
        const plat::FileSumCheck check =
            views[p] ? plat::CheckFileSum(paths[p], kDictionarySumsList, views[p]->data(), views[p]->size())
                     : plat::CheckFileSum(paths[p], kDictionarySumsList);
        // Only a mismatch stops the load. Nothing is allocated for the set yet, so a plain return
        // is enough.
        if (check == plat::FileSumCheck::Mismatch) return kFormat;
    }

    // These streams are declared after the views and so are destroyed before them, as the mapped
    // memory requires.
    DictionarySetFile management[3] = {
        DictionarySetFile(paths[kPathBasicManagement], views[kPathBasicManagement].get()),
        DictionarySetFile(paths[kPathUser1Management], views[kPathUser1Management].get()),
        DictionarySetFile(paths[kPathUser2Management], views[kPathUser2Management].get())};
    // All three management files are needed, whichever dictionaries the mask selects; a missing
    // path also ends here.
    for (const DictionarySetFile& m : management)
        if (!m.f) return kCannotOpen;
    uint32_t r = kOk;
    for (int d = 0; d < 3 && r == kOk; ++d) r = read_management_file(management[d].f, d == 0, set->category_blocks[d]);
    for (DictionarySetFile& m : management) m.Close();
    if (r != kOk) return r;
    // Every range lies within its dictionary's own categories (the
    // classifier walks the templates of a range directly), and the three
    // counts fit the classifier's 16-bit category numbers.
    for (int d = 0; d < 3; ++d) {
        const uint16_t* block = set->category_blocks[d];
        // With a count of 500, the range 300 to 500 passes, while 300 to 501 or 400 to 300 is
        // refused.
        for (int k = 1; k < kCategoryBlockWords / 2; ++k)
            if (block[2 * k] > block[2 * k + 1] || block[2 * k + 1] > block[1]) return kFormat;
    }
    if (uint32_t{set->category_blocks[0][1]} + set->category_blocks[1][1] + set->category_blocks[2][1] > kMaxCategories)
        return kFormat;

    // From here on the set may own memory, so failures must return through this helper.
    auto fail = [&](uint32_t code) {
        ReleaseLoaded(set);
        return code;
    };
    if (paths[kPathReduction]) {
        r = reduction_load_table(paths[kPathReduction], set);
        if (r != kOk) return fail(r);
        set->reduction_loaded = 1;
    }

    const uint32_t counts[3] = {set->category_blocks[0][1], set->category_blocks[1][1], set->category_blocks[2][1]};
    // Counts all three dictionaries, even those the mask leaves out; positions that no record
    // fills keep their zeros.
    set->code_count = counts[0] + counts[1] + counts[2];
    const size_t n = set->code_count;
    set->code_list = static_cast<uint16_t*>(OCR_CALLOC(n ? n : 1, sizeof(uint16_t)));
    set->coarse_features = static_cast<int8_t*>(OCR_ALIGNED_CALLOC(n ? n : 1, kCoarseBytes));
    set->detail_features = static_cast<uint8_t*>(OCR_ALIGNED_CALLOC(n ? n : 1, kDetailBytes));
    set->record_buffer = static_cast<uint8_t*>(OCR_MALLOC(kDictionaryRecordBytes));
    // The extra slot stays null and ends the list for ReleaseBasicIndex.
    set->basic_index = static_cast<BasicIndexEntry**>(OCR_CALLOC(counts[0] + 1u, sizeof(BasicIndexEntry*)));
    if (!set->code_list || !set->coarse_features || !set->detail_features || !set->record_buffer || !set->basic_index)
        return fail(kNoMemory);

    const int dictPath[3] = {kPathBasic, kPathUser1, kPathUser2};
    // An unselected dictionary yields a null path, for which no stream is opened even if the file
    // was mapped.
    const auto selected = [&](int d) { return (mask & (1u << d)) ? paths[dictPath[d]] : nullptr; };
    DictionarySetFile dictionary[3] = {DictionarySetFile(selected(0), views[dictPath[0]].get()),
                                       DictionarySetFile(selected(1), views[dictPath[1]].get()),
                                       DictionarySetFile(selected(2), views[dictPath[2]].get())};
    for (int d = 0; d < 3; ++d)
        if ((mask & (1u << d)) && !dictionary[d].f) return fail(kCannotOpen);
    if (mask & 1u) {
        // The basic file's length must agree with its management count before any record is read.
        // The division ignores a tail shorter than one record.
        const long size = dictionary[0].size >= 0 ? dictionary[0].size : FileSize(dictionary[0].f);
        if (size < kDictionaryHeaderBytes || (size - kDictionaryHeaderBytes) / kDictionaryRecordBytes != counts[0])
            return fail(kFormat);
    }
    // Runs on across the dictionaries. With counts 500, 20 and 10 all selected, the second user
    // dictionary starts at 520; without the first it starts at 500.
    uint32_t next = 0;
    for (int d = 0; d < 3; ++d) {
        if (!(mask & (1u << d))) continue;
        r = read_dictionary_records(dictionary[d].f, d == 0, static_cast<uint16_t>(counts[d]), set, &next);
        if (r != kOk) return fail(r);
    }

    if (paths[kPathCategoryIndex]) {
        DictionarySetFile index(paths[kPathCategoryIndex], views[kPathCategoryIndex].get());
        if (!index.f) return fail(kCannotOpen);
        r = read_category_index(index.f, set);
        if (r != kOk) return fail(r);
        // A bit set holds every category of the three dictionaries.
        if (uint64_t{set->index_words} * 32 < n) return fail(kFormat);
        index.Close();
        // The buffer serves only the record reader, so it is dropped once the dictionaries are in.
        OCR_FREE(set->record_buffer);
        set->record_buffer = nullptr;
        set->bit_count_table = static_cast<int32_t*>(OCR_MALLOC(65536 * sizeof(int32_t)));
        if (!set->bit_count_table) return fail(kNoMemory);
        // Tabulates the set bits of each 16-bit value: entry 0x000F holds 4.
        for (uint32_t v = 0; v < 65536; ++v) set->bit_count_table[v] = __builtin_popcount(v);
        set->index_loaded = 1;
    } else {
        OCR_FREE(set->record_buffer);
        set->record_buffer = nullptr;
    }
    for (DictionarySetFile& d : dictionary) d.Close();

    // Built last because it is made from the detail features, which must be complete by now.
    if (!set->has_sse2) {
        r = static_cast<uint32_t>(
            fast_detail_match_alloc(&set->fast_match_table, set->detail_features, static_cast<int>(n)));
        if (r != kOk) return fail(r);
    }
    return kOk;
}

// Also clears the ranges and index sizes, which ReleaseLoaded leaves alone. has_sse2 is kept, so
// the set can be loaded again.
void release_dictionary_set(DictionarySet* set) {
    ReleaseLoaded(set);
    std::memset(set->category_blocks, 0, sizeof(set->category_blocks));
    set->index_words = 0;
    set->bucket_width = 0;
}
