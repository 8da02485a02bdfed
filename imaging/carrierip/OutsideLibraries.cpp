// The outside libraries the engine imports by ordinal from its own folder:
// the gray-to-mono converter, the shadow eraser, the deskew library and the
// structure judgement.
#include "imaging/carrierip/SideAnalysis.h"
#include "imaging/carrierip/UniteImage.h"
#include "platform/module/Module.h"

namespace {

// An entry bound on first use; a library that cannot be had yet is asked
// for again on the next call.
template <typename Fn>
Fn Bind(Fn* slot, const char* library, uint16_t ordinal) {
    if (!*slot) {
        if (plat::HMODULE module = plat::LoadLibraryA(library))
            *slot = reinterpret_cast<Fn>(plat::GetProcAddress(module, plat::MAKEINTRESOURCEA(ordinal)));
    }
    return *slot;
}

using ToMonoFn = int32_t (*)(const UniteImage*, void*, UniteImage*, void*);
using ReleaseMonoFn = int32_t (*)(UniteImage*, void*, UniteImage*, void*);
using EraseShadowFn = int32_t (*)(UniteImage*, int32_t, int32_t);
using DeskewFn = int32_t (*)(const UniteImage*, void*, UniteImage*, void*);
using JudgeFn = int32_t (*)(UniteImage*, int32_t*, int32_t*, int32_t*);

ToMonoFn g_toMono;
ReleaseMonoFn g_releaseMono;
EraseShadowFn g_eraseShadow;
DeskewFn g_deskew;
JudgeFn g_judge;

}  // namespace

int32_t CallGrayToMono(UniteImage* gray, void* first, UniteImage* mono, void* second) {
    ToMonoFn fn = Bind(&g_toMono, "Tz4gr2mo.dll", 1);
    if (!fn) return -1;
    return fn(gray, first, mono, second);
}

void CallReleaseMono(UniteImage* first, void* firstBlock, UniteImage* target, void* secondBlock) {
    if (ReleaseMonoFn fn = Bind(&g_releaseMono, "Tz4gr2mo.dll", 2)) fn(first, firstBlock, target, secondBlock);
}

int32_t CallEraseShadow(UniteImage* image, int32_t direction, int32_t row) {
    EraseShadowFn fn = Bind(&g_eraseShadow, "Tz4ERSDW.dll", 2);
    return fn ? fn(image, direction, row) : -1001;
}

int32_t CallDeskew(UniteImage* source, float angle, UniteImage* target, void** result) {
    DeskewFn fn = Bind(&g_deskew, "TZ4BSKEW.dll", 3);
    if (!fn) return -1001;
    struct {
        float angle;
        int32_t mode;
    } parameters{angle, 4};
    return fn(source, &parameters, target, result);
}

int32_t CallJudgeStructure(UniteImage* gray) {
    JudgeFn fn = Bind(&g_judge, "TZ4JDGWP.dll", 2);
    if (!fn) return -1001;
    int32_t first = 0, second = 0, work[13] = {};
    return fn(gray, &first, work, &second);
}
