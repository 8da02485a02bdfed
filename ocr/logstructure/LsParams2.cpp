// Parameter records of the second generation: defaults, deep copy, release,
// and the blocks as the steps read them.
#include "ocr/logstructure/LsParams2.h"

#include "ocr/base/TrackedAlloc.h"
#include "ocr/logstructure/LsRecords.h"

#include <cstring>

namespace {

// The default strings, Shift_JIS.
const char* const kStrokeChars[14] = {"|", "I", "1", "l", "!", "i", "M", "N",
                                      "\x87\x56", "\x87\x55", "\x87\x54", "\x82\x50", "\x82\x8C", "\x82\x68"};
// The entry count has to agree with separator_count in DefaultText, which bounds the copy loop in
// NewStrings. An entry is one or two bytes long, so the three-byte buffer of NewString holds it
// whole.
const char* const kSeparators[5] = {"\x81\x44", ".", "\x81\x46", ":", "\x81\x45"};
const char* const kCounterChars[12] = {"\x89\x7E", "\x91\x4B", "\x90\xE7", "\x96\x9C", "\x89\xAD", "\x95\x94",
                                       "\x8D\xFB", "\x91\x67", "\x94\x4E", "\x8C\x8E", "\x93\xFA", "\x81\xA7"};

// The defaults of the blocks as plain values (string lists left empty).
LsParams2Chars DefaultChars() {
    // stroke_count is already 14 here while stroke_chars is still null. Defaults sets the list
    // before the block is read or copied.
    LsParams2Chars c{};
    c.base_dpi = 400;
    c.stroke_count = 14;
    c.stroke_ratio = 0.7f;
    c.stroke_min = 10;
    c.stroke_floor = 0;
    return c;
}
LsParams2Mode DefaultMode() { return LsParams2Mode{{1, 0, 3, 0}}; }
// The mode rule: the last test that holds wins.
int32_t ModeRate(const LsParams2Mode& m) {
    // The order of the tests is the priority: words[0] beats words[1], which beats words[3]. The
    // default words 1, 0, 3, 0 give 1000; 0, 1, 3, 1 first gives 1000 and then ends at 750; with
    // none of the three equal to 1 the rate is 0.
    int32_t rate = 0;
    if (m.words[3] == 1) rate = 1000;
    if (m.words[1] == 1) rate = 750;
    if (m.words[0] == 1) rate = 1000;
    return rate;
}
// Only mode_rate depends on the mode block. The two string counts are set without their lists, so
// the caller has to attach kSeparators and kCounterChars before CopyText sees the block.
LsParams2Text DefaultText(const LsParams2Mode& mode) {
    LsParams2Text t{};
    t.data_merge_param = 100;
    t.mode_rate = ModeRate(mode);
    t.word6 = 500;
    t.item_share = 0.33f;
    t.booking_min_height = 10;
    t.booking_bins = 150;
    t.min_height = 0.5f;
    t.height_limit = 5.0f;
    t.cands = 4;
    t.booking_confidence = 700;
    t.noise_dist_max = 1500;
    t.dist_max = 1700;
    t.word21 = t.word22 = 5;
    t.gap_factor = 1.5f;
    t.alignment_factor = 1.3f;
    t.distance_scale = 48.0f;
    t.word26 = 3;
    t.word27 = 5;
    t.separator_count = 5;
    t.counter_count = 12;
    t.gap_v_max = 40;
    t.gap_h_max = 400;
    t.word36 = t.word37 = t.word38 = 10;
    return t;
}
LsParams2Geometry DefaultGeometry() {
    LsParams2Geometry g{};
    g.gap_limit = 100;
    g.edge_tolerance = 50;
    g.row_tolerance = 10;
    g.below_distance = 200;
    g.col_merge_gap = 15;
    g.join_share = 800;
    g.word8 = 900;
    g.word9 = 3;
    return g;
}
LsParams2Match DefaultMatch() {
    LsParams2Match m{};
    m.word15 = 20;
    m.word16 = 500;
    m.word17 = 700;
    m.levels = 2;
    m.trim_share = 250;
    m.word21 = 500;
    m.word22 = m.word23 = 50;
    m.dx_min = -500;
    m.dy_min = -100;
    m.dx_max = 1000;
    m.dy_max = 400;
    m.word30 = m.word31 = 5;
    m.closing_char_limit = 3;
    m.word33 = 1;
    return m;
}
LsParams2Fix DefaultFix() {
    LsParams2Fix f{};
    f.word2 = 3;
    f.word3 = 2;
    f.word4 = 15;
    f.word5 = 0.7f;
    return f;
}

// Read-only defaults for a missing block; their string lists point at the
// constants above.
struct Defaults {
    LsParams2Chars chars = DefaultChars();
    LsParams2Text text = DefaultText(DefaultMode());
    LsParams2Geometry geometry = DefaultGeometry();
    LsParams2Match match = DefaultMatch();
    Defaults() {
        // The casts only fit the field type. These lists are string constants and must be neither
        // written nor freed, so a record takes them through CopyText or CopyChars, never by a
        // plain block copy.
        chars.stroke_chars = const_cast<char**>(kStrokeChars);
        text.separators = const_cast<char**>(kSeparators);
        text.counter_chars = const_cast<char**>(kCounterChars);
    }
};
const Defaults& TheDefaults() {
    // Built on first use and kept until the program ends, so references handed out by the
    // ls_params2_ accessors to a default block stay valid.
    static const Defaults d;
    return d;
}

// A shallow copy: pointers inside the value still belong to the source. Callers whose block
// carries lists must replace those pointers before anything can fail, or ls_params_clear would
// free the source's memory.
template <typename T>
T* NewBlock(const T& value) {
    auto* b = static_cast<T*>(OCR_CALLOC(1, sizeof(T)));
    if (b) *b = value;
    return b;
}

// A new three-byte buffer holding s (at most two bytes).
char* NewString(const char* s) {
    // The zeroed third byte terminates the text even when two bytes are copied; a longer text is
    // cut, "abc" becoming "ab".
    auto* b = static_cast<char*>(OCR_CALLOC(3, 1));
    if (b) {
        const size_t n = std::strlen(s);
        std::memcpy(b, s, n < 2 ? n : 2);
    }
    return b;
}

// An owned array of count owned buffers copied from the source texts; the
// array is null for count 0. The slots made so far stay in *out on failure.
bool NewStrings(char*** out, const char* const* src, int32_t count, bool three_bytes) {
    *out = nullptr;
    // An empty or missing source is a success with a null array. Callers therefore derive the
    // stored count from the array and not from the source's count.
    if (count <= 0 || !src) return true;
    auto** list = static_cast<char**>(OCR_CALLOC(static_cast<size_t>(count), sizeof(char*)));
    if (!list) return false;
    *out = list;
    for (int32_t i = 0; i < count; ++i) {
        // A null entry stays null in the copy and does not count as a failure.
        if (!src[i]) continue;
        if (three_bytes) {
            list[i] = NewString(src[i]);
        } else {
            const size_t n = std::strlen(src[i]) + 1;
            list[i] = static_cast<char*>(OCR_MALLOC(n));
            if (list[i]) std::memcpy(list[i], src[i], n);
        }
        // Slots not reached yet are null from the zeroed allocation, so the caller can record the
        // full count and release the partial list normally.
        if (!list[i]) return false;
    }
    return true;
}

// Takes the list by reference and nulls it, so a second call finds no strings to release. The
// count is left to the caller.
void FreeStrings(char**& list, int32_t count) {
    for (int32_t i = 0; list && i < count; ++i) OCR_FREE(list[i]);
    OCR_FREE(list);
    list = nullptr;
}

void FreeGroups(LsStringGroup*& groups, int32_t& count) {
    // The strings go first, because the group array holds the only pointers to them.
    for (int32_t g = 0; groups && g < count; ++g) FreeStrings(groups[g].strings, groups[g].string_count);
    OCR_FREE(groups);
    groups = nullptr;
    count = 0;
}

// Deep copies of string groups; the groups made so far stay on failure.
bool CopyGroups(LsStringGroup** out, int32_t* out_count, const LsStringGroup* src, int32_t count) {
    *out = nullptr;
    *out_count = 0;
    if (count <= 0 || !src) return true;
    auto* groups = static_cast<LsStringGroup*>(OCR_CALLOC(static_cast<size_t>(count), sizeof(LsStringGroup)));
    if (!groups) return false;
    *out = groups;
    *out_count = count;
    for (int32_t g = 0; g < count; ++g) {
        if (!NewStrings(&groups[g].strings, src[g].strings, src[g].string_count, false)) {
            // Set before returning so that FreeGroups reaches the strings already made; it is 0
            // when not even the array could be had. Later groups are still zeroed.
            groups[g].string_count = groups[g].strings ? src[g].string_count : 0;
            return false;
        }
        groups[g].string_count = groups[g].strings ? src[g].string_count : 0;
    }
    return true;
}

// Copies the array of pointers only. Both lists then refer to the same MetaNode objects, which the
// parameter record does not own.
bool CopyNodeList(LsNodeList& to, const LsNodeList& from) {
    to.nodes = nullptr;
    to.count = 0;
    if (from.count <= 0 || !from.nodes) return true;
    to.nodes = static_cast<MetaNode**>(OCR_CALLOC(static_cast<size_t>(from.count), sizeof(MetaNode*)));
    if (!to.nodes) return false;
    std::memcpy(to.nodes, from.nodes, static_cast<size_t>(from.count) * sizeof(MetaNode*));
    to.count = from.count;
    return true;
}

// The block copies of the text and chars blocks with their own strings.
bool CopyText(const LsParams2Text& from, LsParams2Text*& to) {
    if (!(to = NewBlock(from))) return false;
    // Cuts the new block loose from the source's lists before the first step that can fail. The
    // block is already stored in the record through the reference, so a failed copy can be
    // released with ls_params_clear.
    to->groups = to->groups2 = nullptr;
    to->group_count = to->group2_count = 0;
    to->separators = to->counter_chars = nullptr;
    const int32_t seps = from.separator_count, counters = from.counter_count;
    to->separator_count = to->counter_count = 0;
    if (!CopyGroups(&to->groups, &to->group_count, from.groups, from.group_count)) return false;
    if (!CopyGroups(&to->groups2, &to->group2_count, from.groups2, from.group2_count)) return false;
    bool ok = NewStrings(&to->separators, from.separators, seps, true);
    // Recorded before ok is tested, so that a partly filled list is released in full. A source
    // with a count of 5 but no list ends up with 0.
    to->separator_count = to->separators ? seps : 0;
    if (!ok) return false;
    ok = NewStrings(&to->counter_chars, from.counter_chars, counters, true);
    to->counter_count = to->counter_chars ? counters : 0;
    return ok;
}
bool CopyChars(const LsParams2Chars& from, LsParams2Chars*& to) {
    if (!(to = NewBlock(from))) return false;
    to->stroke_chars = nullptr;
    const int32_t n = from.stroke_count;
    to->stroke_count = 0;
    const bool ok = NewStrings(&to->stroke_chars, from.stroke_chars, n, true);
    to->stroke_count = to->stroke_chars ? n : 0;
    return ok;
}
bool CopyMatch(const LsParams2Match& from, LsParams2Match*& to) {
    if (!(to = NewBlock(from))) return false;
    // All four lists are emptied together because the chain below stops at the first failure; a
    // list not reached would otherwise still point at the source's array.
    to->forwards = to->backwards = to->eliminates = to->extras = LsNodeList{};
    return CopyNodeList(to->forwards, from.forwards) && CopyNodeList(to->backwards, from.backwards) &&
           CopyNodeList(to->eliminates, from.eliminates) && CopyNodeList(to->extras, from.extras);
}

}  // namespace

// The fallback works per block: a present block is returned as it is, even with empty lists. A
// reference into the record ends with ls_params_clear.
const LsParams2Chars& ls_params2_chars(const LsParams2* p) {
    return p && p->chars ? *p->chars : TheDefaults().chars;
}
const LsParams2Text& ls_params2_text(const LsParams2* p) { return p && p->text ? *p->text : TheDefaults().text; }
const LsParams2Geometry& ls_params2_geometry(const LsParams2* p) {
    return p && p->geometry ? *p->geometry : TheDefaults().geometry;
}
const LsParams2Match& ls_params2_match(const LsParams2* p) {
    return p && p->match ? *p->match : TheDefaults().match;
}

// Overwrites the record without releasing earlier blocks, so a filled one must be cleared first.
// After a failure the blocks made so far stay in it for ls_params_clear.
uint32_t ls_make_params2(LsParams2* p) {
    if (!p) return kLsMissing;
    *p = LsParams2{};
    const Defaults& d = TheDefaults();
    if (!(p->mode = NewBlock(DefaultMode()))) return kLsNoMemory;
    if (!(p->fix = NewBlock(DefaultFix()))) return kLsNoMemory;
    // Needs the mode block made above, since mode_rate is derived from it.
    LsParams2Text text = DefaultText(*p->mode);
    text.separators = const_cast<char**>(kSeparators);
    text.counter_chars = const_cast<char**>(kCounterChars);
    if (!CopyText(text, p->text)) return kLsNoMemory;
    if (!CopyChars(d.chars, p->chars)) return kLsNoMemory;
    if (!(p->geometry = NewBlock(d.geometry))) return kLsNoMemory;
    // A plain block copy is enough here, as the default node lists are empty and nothing is
    // shared.
    if (!(p->match = NewBlock(d.match))) return kLsNoMemory;
    if (!(p->spare = NewBlock(LsParams2Spare{}))) return kLsNoMemory;
    return 0;
}

// The two records must be different, because the target is wiped before the source is read. A
// block missing in the source stays missing, so the accessors go on giving its defaults.
uint32_t ls_params_copy(const LsParams2* from, LsParams2* to) {
    if (!to) return kLsMissing;
    *to = LsParams2{};
    if (!from) return 0;
    if (from->chars && !CopyChars(*from->chars, to->chars)) return kLsNoMemory;
    if (from->mode && !(to->mode = NewBlock(*from->mode))) return kLsNoMemory;
    if (from->text && !CopyText(*from->text, to->text)) return kLsNoMemory;
    if (from->geometry && !(to->geometry = NewBlock(*from->geometry))) return kLsNoMemory;
    if (from->match && !CopyMatch(*from->match, to->match)) return kLsNoMemory;
    if (from->fix && !(to->fix = NewBlock(*from->fix))) return kLsNoMemory;
    if (from->spare && !(to->spare = NewBlock(*from->spare))) return kLsNoMemory;
    return 0;
}

void ls_params_clear(LsParams2* p) {
    if (!p) return;
    // Inner lists are released before the blocks that hold their pointers and counts.
    if (p->text) {
        FreeGroups(p->text->groups, p->text->group_count);
        FreeGroups(p->text->groups2, p->text->group2_count);
        FreeStrings(p->text->separators, p->text->separator_count);
        FreeStrings(p->text->counter_chars, p->text->counter_count);
    }
    if (p->chars) FreeStrings(p->chars->stroke_chars, p->chars->stroke_count);
    // Only the pointer arrays are freed, not the nodes they refer to.
    if (p->match)
        for (LsNodeList* l : {&p->match->forwards, &p->match->backwards, &p->match->eliminates, &p->match->extras})
            OCR_FREE(l->nodes);
    OCR_FREE(p->chars);
    OCR_FREE(p->mode);
    OCR_FREE(p->text);
    OCR_FREE(p->geometry);
    OCR_FREE(p->match);
    OCR_FREE(p->fix);
    OCR_FREE(p->spare);
    *p = LsParams2{};
}

// For a record that itself came from the tracked allocator; one held by value takes
// ls_params_clear alone.
void ls_params_free(LsParams2* p) {
    if (!p) return;
    ls_params_clear(p);
    OCR_FREE(p);
}
