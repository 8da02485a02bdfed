/*
 * Re-ranks character candidates against grey images by calling two libraries loaded at run time.
 * gray_text_init must succeed first: it binds the entry points into one shared record, which
 * gray_text_release clears again. The two classify functions then read the image set that
 * gray_text_current_set points to, pack the candidates into a work record, let the library rewrite
 * it and unpack the result into the caller's array. Both return the first candidate's distance and
 * report failure through a status of 8.
 */
#include "ocr/GrayText/GrayClassify.h"

#include "ocr/base/LineRecords.h"
#include "ocr/base/GlobalData.h"
#include "platform/module/Module.h"

#include <cstring>

// Goes back to 2 on every release, and so on every init as well, since init starts with a release.
int32_t gray_text_mode = 2;
// Borrowed pointer: gray_text_release neither frees nor clears it, and while it is null both
// classify functions fail with status 8.
GreyImageSet* gray_text_current_set = nullptr;

namespace {

using InitMqdfFn = int32_t (*)(void*, void*, void*);
using ReleaseFn = void (*)();
using RecogOneCharFn = int32_t (*)(const uint8_t*, int32_t, int32_t, const uint8_t*, int32_t, int32_t, int32_t, int32_t,
                                   int32_t, int32_t, GreyClassifierWork*);
using RecogGrayBinFn = int32_t (*)(const uint8_t*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                   const uint8_t*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, const void*,
                                   GreyClassifierWork*);
using SetRangeFn = int32_t (*)(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t);
using ZoomFn = int32_t (*)(const uint8_t*, int32_t, int32_t, uint8_t*, int32_t, int32_t, int32_t);
using EdgeFn = int32_t (*)(const uint8_t*, int32_t, int32_t, int32_t, uint8_t*);
using StrokeFn = int32_t (*)(const uint8_t*, int32_t, int32_t, const uint8_t*, uint8_t*);

// The function pointers point into the two loaded modules, so they must be dropped together with
// the handles; resetting the whole record does that.
struct GrayBinding {
    plat::HMODULE classifier = nullptr;
    plat::HMODULE images = nullptr;
    InitMqdfFn init_mqdf = nullptr;
    ReleaseFn release = nullptr;
    RecogOneCharFn recogonechar = nullptr;
    RecogGrayBinFn recogonechar_graybin1 = nullptr;
    SetRangeFn set_range_JP = nullptr;
    ZoomFn zoom = nullptr;
    EdgeFn edge = nullptr;
    StrokeFn stroke = nullptr;
};
GrayBinding g_gray;

// A name that is not exported gives a null pointer, which gray_text_init tests after all lookups
// are done.
template <typename Fn>
Fn GrayEntry(plat::HMODULE module, const char* name) {
    return reinterpret_cast<Fn>(plat::GetProcAddress(module, name));
}

// The work record for the candidates: codes as 32-bit values, distances as floats.
void GrayFillWork(GreyClassifierWork* w, const CandidatePair* candidates, int n, RecognitionWork* work) {
    std::memset(w, 0, sizeof *w);
    w->count = n;
    for (int i = 0; i < n; ++i) {
        w->codes[i] = candidates[i].code;
        w->scores[i] = static_cast<float>(candidates[i].dist);
    }
    // Without a work record or its global part the flags are 0, which gives category 0.
    const uint32_t flags = work && work->global ? work->global->category_word : 0;
    w->category = gray_category_word(flags);
}

// The re-ranked candidates back: at most n, a distance of 0 becomes 1.
uint16_t GrayTakeWork(const GreyClassifierWork& w, CandidatePair* candidates, int n) {
    // The library may change the count, so it is held within 0..n, which keeps the writes inside
    // the part of the array that was sent.
    const int count = w.count < 0 ? 0 : (w.count < n ? w.count : n);
    for (int i = 0; i < count; ++i) {
        candidates[i].code = static_cast<uint16_t>(w.codes[i] & 0xFFFF);
        // Distances go out unscaled but come back multiplied by 50 and truncated: a score of 2.5
        // becomes 125, while 0.01 gives 0.5, then 0, and is stored as 1.
        auto d = static_cast<uint16_t>(static_cast<int32_t>(static_cast<double>(w.scores[i]) * 50.0));
        candidates[i].dist = d ? d : 1;
    }
    // If the library reports no candidates while n is positive, this is the distance the caller
    // passed in.
    return n > 0 ? candidates[0].dist : 0;
}

// An error box with no owner. The window layer is loaded for it only: the
// engine itself stays free of the window toolkit, which could not be
// unloaded with it.
void GrayShowError(const char* text, const char* caption) {
    using BoxFn = int (*)(void*, const char*, const char*, uint32_t);
    constexpr uint32_t kGrayBoxErrorIcon = 0x10;  // MB_OK | MB_ICONERROR
    plat::HMODULE ui = plat::LoadLibraryA("plat_ui.so");
    // Without the window layer the message is dropped silently.
    if (!ui) return;
    if (auto box = reinterpret_cast<BoxFn>(plat::GetProcAddress(ui, "plat_MessageBoxA")))
        box(nullptr, text, caption, kGrayBoxErrorIcon);
    plat::FreeLibrary(ui);
}

// Bounds the caller's count to 0..30; GrayFillWork has no check of its own and relies on this.
int GrayCount(int count) { return count < 0 ? 0 : (count > 30 ? 30 : count); }

}  // namespace

// The classifier's own release must run before its library is unloaded, because the pointer leads
// into that library. Clearing the record afterwards makes a second call harmless.
void gray_text_release() {
    if (g_gray.release) g_gray.release();
    if (g_gray.images) plat::FreeLibrary(g_gray.images);
    if (g_gray.classifier) plat::FreeLibrary(g_gray.classifier);
    g_gray = GrayBinding{};
    gray_text_mode = 2;
}

bool gray_text_bound() { return g_gray.classifier && g_gray.images && g_gray.recogonechar_graybin1; }

// Starting with a release lets a repeated init drop the earlier handles first. Each failure path
// leaves the record empty, so gray_text_bound stays false after a failed init.
uint32_t gray_text_init(void* v0, void* v1, void* v2) {
    gray_text_release();
    g_gray.classifier = plat::LoadLibraryA("DualEigen1.dll");
    if (!g_gray.classifier) return kGrayNoClassifierLibrary;
    g_gray.images = plat::LoadLibraryA("ImageBase.dll");
    if (!g_gray.images) {
        plat::FreeLibrary(g_gray.classifier);
        g_gray.classifier = nullptr;
        return kGrayNoImageLibrary;
    }
    g_gray.init_mqdf = GrayEntry<InitMqdfFn>(g_gray.classifier, "init_MQDF");
    g_gray.release = GrayEntry<ReleaseFn>(g_gray.classifier, "release");
    g_gray.recogonechar = GrayEntry<RecogOneCharFn>(g_gray.classifier, "recogonechar");
    g_gray.recogonechar_graybin1 = GrayEntry<RecogGrayBinFn>(g_gray.classifier, "recogonechar_graybin1");
    g_gray.set_range_JP = GrayEntry<SetRangeFn>(g_gray.classifier, "set_range_JP");
    g_gray.zoom = GrayEntry<ZoomFn>(g_gray.images, "Zoom");
    g_gray.edge = GrayEntry<EdgeFn>(g_gray.images, "EdgeImageExtraction_rate");
    g_gray.stroke = GrayEntry<StrokeFn>(g_gray.images, "StrokeGeneration");
    if (!g_gray.zoom || !g_gray.edge || !g_gray.stroke) {
        gray_text_release();
        GrayShowError("ImageBase.dll loaded ok, but API not found!", "API not found!");
        return kGrayNotReady;
    }
    if (!g_gray.init_mqdf || !g_gray.release || !g_gray.recogonechar || !g_gray.recogonechar_graybin1 ||
        !g_gray.set_range_JP) {
        gray_text_release();
        return kGrayNotReady;
    }
    // Here 0 means failure, the reverse of the recognition entries, where any non-zero result is
    // the failure.
    if (g_gray.init_mqdf(v0, v1, v2) == 0) {
        gray_text_release();
        return kGrayNotReady;
    }
    return 0;
}

// Each output is 1 when any bit of its group is set, independently of the others: 0x81 sets out[0]
// and out[2]. The bits 0x8, 0x200 and 0x1000 set none of them, though they do count in
// gray_category_word.
void gray_range_flags(uint32_t f, int32_t out[6]) {
    out[0] = (f & 0x1) ? 1 : 0;
    out[1] = (f & 0x80000) ? 1 : 0;
    out[2] = (f & 0x82) ? 1 : 0;
    out[3] = (f & (0x4 | 0x100)) ? 1 : 0;
    out[4] = (f & 0x40) ? 1 : 0;
    out[5] = ((f & 0x30) || (f & 0xC00)) ? 1 : 0;
}

void call_set_range_JP(uint32_t category_flags) {
    if (!g_gray.set_range_JP) return;
    int32_t a[6];
    gray_range_flags(category_flags, a);
    g_gray.set_range_JP(a[0], a[1], a[2], a[3], a[4], a[5]);
}

// Any bit of 0xCE or 0x1300 gives the base 60, and 0x1 and 0x80000 add 1 and 2. So 0x2 gives 60,
// 0x80001 gives 3, and 0x10 alone gives 0.
int32_t gray_category_word(uint32_t f) {
    if (f == 0xFFFF) return 61;
    if (f == 0x8FFFF) return 63;
    int32_t word = 0;
    if ((f & 0xCE) || (f & 0x1300)) word = 60;
    if (f & 0x1) word |= 1;
    if (f & 0x80000) word |= 2;
    return word;
}

// The library works on a local copy, so the caller's candidates stay unchanged when the call
// fails. The window and the box both come from the current set, and the float argument is ignored.
uint16_t gray_text_classify_graybin(CandidatePair* candidates, int count, int32_t* status, const void* mqdf, float,
                                    RecognitionWork* work) {
    *status = 0;
    const int n = GrayCount(count);
    const GreyImageSet* s = gray_text_current_set;
    if (!g_gray.recogonechar_graybin1 || !s) {
        *status = 8;
        return 0;
    }
    GreyClassifierWork w;
    GrayFillWork(&w, candidates, n, work);
    if (g_gray.recogonechar_graybin1(s->grey, s->width, s->height, s->window[0], s->window[1], s->window[2],
                                     s->window[3], s->second, s->second_width, s->second_height, s->box[0], s->box[1],
                                     s->box[2], s->box[3], mqdf, &w) != 0) {
        *status = 8;
        return 0;
    }
    return GrayTakeWork(w, candidates, n);
}

// Differs from gray_text_classify_graybin in taking the box from the caller and passing neither
// the set's window nor a dictionary pointer.
uint16_t gray_text_classify_box(int x1, int y1, int x2, int y2, CandidatePair* candidates, int count, int32_t* status,
                                RecognitionWork* work) {
    *status = 0;
    const int n = GrayCount(count);
    const GreyImageSet* s = gray_text_current_set;
    if (!g_gray.recogonechar || !s) {
        *status = 8;
        return 0;
    }
    GreyClassifierWork w;
    GrayFillWork(&w, candidates, n, work);
    if (g_gray.recogonechar(s->grey, s->width, s->height, s->second, s->second_width, s->second_height, x1, y1, x2, y2,
                            &w) != 0) {
        *status = 8;
        return 0;
    }
    return GrayTakeWork(w, candidates, n);
}
