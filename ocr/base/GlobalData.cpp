/*
 * Keeps one engine record per thread under a thread key, guards process-wide state with three
 * mutexes and builds the work record of a recognition. The key must be made by global_data_init
 * before anything else works; after that a thread's record appears at its first global_data_get. A
 * work record borrows that thread record and the engine's dictionary set, so it must be freed
 * before either goes.
 */
#include "ocr/base/GlobalData.h"

#include "ocr/base/DictionarySet.h"
#include "ocr/base/ResultFree.h"
#include "ocr/base/ThreadBinding.h"
#include "ocr/base/TrackedAlloc.h"

#include <cstring>

namespace {

// Constant-initialised: the library's attach at load may run before the
// initialisers of this file.
constinit DynKey g_key = 0;
constinit DynMutex g_langMutex = nullptr;
constinit DynMutex g_tableMutex = nullptr;
constinit DynMutex g_threadsMutex = nullptr;
// These flags, not the handles, tell whether a mutex exists; locking and destroying both depend on
// them.
constinit bool g_langMade = false, g_tableMade = false, g_threadsMade = false;

constexpr int kFailed = 14;

// 12 is Linux's ENOMEM; every other error is folded into 14.
int LockResult(int r) { return r == 0 ? 0 : r == 12 ? 1 : kFailed; }

int LockOp(DynMutex* mutex, bool made, int (*op)(DynMutex*)) {
    if (!dyn_pthread_available()) return 0;
    if (!made) return kFailed;
    return LockResult(op(mutex));
}

void DestroyMutex(DynMutex* mutex, bool& made) {
    if (made) dyn_pthread_mutex_destroy(mutex);
    *mutex = nullptr;
    made = false;
}

}  // namespace

int global_data_init() {
    // Key value 0 stands for "no key" throughout, so getting it counts as a failure.
    if (dyn_pthread_key_create(&g_key, global_data_destroy) != 0 || g_key == 0) {
        g_key = 0;
        return 0;
    }
    if (!dyn_pthread_available()) return 1;
    // Each mutex is tried only if the one before it succeeded, so the last flag speaks for all
    // three.
    g_langMade = dyn_pthread_mutex_init(&g_langMutex, nullptr) == 0;
    g_tableMade = g_langMade && dyn_pthread_mutex_init(&g_tableMutex, nullptr) == 0;
    g_threadsMade = g_tableMade && dyn_pthread_mutex_init(&g_threadsMutex, nullptr) == 0;
    if (!g_threadsMade) {
        // The third mutex cannot exist here, so only the first two are undone, then the key.
        DestroyMutex(&g_langMutex, g_langMade);
        DestroyMutex(&g_tableMutex, g_tableMade);
        dyn_pthread_key_delete(g_key);
        g_key = 0;
        return 0;
    }
    return 1;
}

void global_data_release() {
    if (g_key == 0) return;
    if (dyn_pthread_available()) {
        DestroyMutex(&g_langMutex, g_langMade);
        DestroyMutex(&g_tableMutex, g_tableMade);
        DestroyMutex(&g_threadsMutex, g_threadsMade);
    }
    // Deleting a pthread key runs no destructors, so a thread's record has to be released before
    // this.
    dyn_pthread_key_delete(g_key);
    g_key = 0;
}

bool global_data_key_present() { return g_key != 0; }

GlobalData* global_data_get() {
    if (g_key == 0) return nullptr;
    if (auto* g = static_cast<GlobalData*>(dyn_pthread_getspecific(g_key))) return g;
    return global_data_create();
}

GlobalData* global_data_create() {
    if (g_key == 0) return nullptr;
    auto* g = static_cast<GlobalData*>(OCR_CALLOC(1, sizeof(GlobalData)));
    if (!g) {
        dyn_pthread_setspecific(g_key, nullptr);
        return nullptr;
    }
    // Fields not set here start at zero from the calloc; 7 switches on all three sub-dictionary
    // bits (1 + 2 + 4).
    g->dictionary_flags = 7;
    g->category_word = 0xFFFF;
    g->stage_a_on = 1;
    g->stage_b_on = 1;
    if (dyn_pthread_setspecific(g_key, g) != 0) {
        // Without its slot the record could never be found again, so it is freed at once.
        OCR_FREE(g);
        return nullptr;
    }
    return g;
}

void global_data_destroy(void* record) {
    auto* g = static_cast<GlobalData*>(record);
    if (!g) return;
    g->pending_kind = kOcrPendingNone;
    // The buffers hang off the record and must go before it is wiped and freed.
    free_result_buffers(&g->pending_results, &g->pending_counts);
    OCR_FREE(g->search_text);
    g->search_text = nullptr;
    g->search_text_length = 0;
    std::memset(g, 0, sizeof(*g));
    OCR_FREE(g);
}

int global_data_release_thread() {
    if (g_key == 0) return 0;
    global_data_destroy(dyn_pthread_getspecific(g_key));
    // The slot is cleared by hand, as this is not the key's own destructor call; otherwise the
    // thread's exit would destroy the freed record again, and global_data_get would return it.
    const int r = dyn_pthread_setspecific(g_key, nullptr);
    return r == 0 ? 0 : r == 12 ? 1 : kFailed;
}

int get_line_direction() {
    // The lookup creates a missing record, so a new thread gets 0; 3 comes back only when no
    // record can be made.
    const GlobalData* g = global_data_get();
    return g ? g->line_direction : 3;
}

int global_lock_lang() { return LockOp(&g_langMutex, g_langMade, dyn_pthread_mutex_lock); }
int global_unlock_lang() { return LockOp(&g_langMutex, g_langMade, dyn_pthread_mutex_unlock); }
int global_lock_table() { return LockOp(&g_tableMutex, g_tableMade, dyn_pthread_mutex_lock); }
int global_unlock_table() { return LockOp(&g_tableMutex, g_tableMade, dyn_pthread_mutex_unlock); }
int global_lock_threads() { return LockOp(&g_threadsMutex, g_threadsMade, dyn_pthread_mutex_lock); }
int global_unlock_threads() { return LockOp(&g_threadsMutex, g_threadsMade, dyn_pthread_mutex_unlock); }

RecognitionWork* global_data_create_work() {
    auto* w = static_cast<RecognitionWork*>(OCR_ALIGNED_CALLOC(1, sizeof(RecognitionWork)));
    if (!w) return nullptr;
    const DictionarySet& set = engine_dictionary_set();
    w->dictionaries = &set;
    w->global = global_data_get();
    if (!w->global) {
        OCR_ALIGNED_FREE(w);
        return nullptr;
    }
    // At least one element is requested, because a calloc of size zero may return null and would
    // be taken for exhausted memory.
    const size_t n = set.code_count ? set.code_count : 1;
    const size_t words = set.index_words ? set.index_words : 1;
    // The chain stops at the first failed allocation. Later pointers are still null from the
    // zero-filled record, so global_data_free_work can clean up a half-built one.
    const bool ok = (w->scores_a = static_cast<uint32_t*>(OCR_CALLOC(n, sizeof(uint32_t)))) &&
                    (w->scores_b = static_cast<uint32_t*>(OCR_CALLOC(n, sizeof(uint32_t)))) &&
                    (w->scores_c = static_cast<uint32_t*>(OCR_CALLOC(n, sizeof(uint32_t)))) &&
                    (w->keys = static_cast<uint64_t*>(OCR_CALLOC(n, sizeof(uint64_t)))) &&
                    (w->buffer_280 = static_cast<uint8_t*>(OCR_CALLOC(1, 280))) &&
                    (w->buffer_16388 = static_cast<uint8_t*>(OCR_CALLOC(1, 16388))) &&
                    (w->index_bits = static_cast<uint32_t*>(OCR_CALLOC(words, sizeof(uint32_t))));
    if (!ok) {
        global_data_free_work(w);
        return nullptr;
    }
    return w;
}

void global_data_free_work(RecognitionWork* work) {
    if (!work) return;
    // Borrowed pointers are only dropped, while the seven buffers are owned and freed.
    work->dictionaries = nullptr;
    work->global = nullptr;
    OCR_FREE(work->scores_a);
    OCR_FREE(work->scores_b);
    OCR_FREE(work->scores_c);
    OCR_FREE(work->keys);
    OCR_FREE(work->buffer_280);
    OCR_FREE(work->buffer_16388);
    OCR_FREE(work->index_bits);
    OCR_ALIGNED_FREE(work);
}
