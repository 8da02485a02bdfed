/*
 * Checks a pthread layer bound at run time, together with the per-thread engine record built on
 * it, both with and without the library loaded. Without it, workers run inside the create call and
 * a key holds one value for the whole process; with it, each thread gets its own record and the
 * locks exclude. In both modes global_data_init comes before the record can be had, and
 * global_data_get then creates it on first use. Bindings, keys and records outlive a single call,
 * so the fixture's teardown undoes them after each test.
 */
#include "ocr/base/DictionarySet.h"
#include "ocr/base/GlobalData.h"
#include "ocr/base/ThreadBinding.h"
#include "ocr/base/TrackedAlloc.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Never reset between tests, so a check compares it with a value read just beforehand.
std::atomic<int> g_runs{0};
void* Routine(void* arg) {
    ++g_runs;
    return arg;
}

// Each test leaves the binding and the key as it found them: unbound, none.
struct ThreadState : ::testing::Test {
    void TearDown() override {
        // The thread's record goes first, because it is reached through the key that the next call
        // gives up. Library loads are counted, so unloading repeats until no reference is left.
        global_data_release_thread();
        global_data_release();
        while (dyn_pthread_available()) dyn_pthread_unload();
    }
};

TEST_F(ThreadState, WithoutTheLibraryWorkersRunAtOnceAndKeysAreProcessWide) {
    ASSERT_EQ(dyn_pthread_available(), 0);
    int value = 7;
    DynThreadId id = 0;
    const int before = g_runs;
    ASSERT_EQ(dyn_pthread_create(&id, nullptr, Routine, &value), 0);
    EXPECT_EQ(g_runs, before + 1);  // finished before create returned
    void* result = nullptr;
    EXPECT_EQ(dyn_pthread_join(id, &result), 0);
    EXPECT_EQ(result, &value);
    // The first join gave up the worker's entry, so the same id is now unknown.
    EXPECT_EQ(dyn_pthread_join(id, &result), 3);

    // Finished workers keep their entry until joined or detached. The worker above was joined, so
    // all 256 creates fit; the 257th finds no room, returns 3 and leaves g_runs unchanged.
    std::vector<DynThreadId> ids(256);
    for (auto& i : ids) ASSERT_EQ(dyn_pthread_create(&i, nullptr, Routine, nullptr), 0);
    const int full = g_runs;
    DynThreadId extra = 0;
    EXPECT_EQ(dyn_pthread_create(&extra, nullptr, Routine, nullptr), 3);
    EXPECT_EQ(g_runs, full);  // not run
    EXPECT_EQ(dyn_pthread_detach(ids[0]), 0);
    EXPECT_EQ(dyn_pthread_detach(ids[0]), 3);
    // Starts at 1 because the detach already gave up the entry of ids[0].
    for (size_t i = 1; i < ids.size(); ++i) EXPECT_EQ(dyn_pthread_join(ids[i], nullptr), 0);

    DynKey key = 0;
    ASSERT_EQ(dyn_pthread_key_create(&key, nullptr), 0);
    EXPECT_NE(key, 0u);
    EXPECT_EQ(dyn_pthread_setspecific(key, &value), 0);
    // A real thread-specific key would read null in a new thread; here it reads the value set by
    // the main thread.
    std::thread([&] { EXPECT_EQ(dyn_pthread_getspecific(key), &value); }).join();
    EXPECT_EQ(dyn_pthread_key_delete(key), 0);
    EXPECT_EQ(dyn_pthread_key_delete(key), 22);
    EXPECT_EQ(dyn_pthread_setspecific(key, &value), 22);
    EXPECT_EQ(dyn_pthread_getspecific(key), nullptr);

    DynMutex m = nullptr;
    EXPECT_EQ(dyn_pthread_mutex_init(&m, nullptr), 40);
    EXPECT_EQ(dyn_pthread_mutex_lock(&m), 40);

    ASSERT_EQ(global_data_init(), 1);
    // Unlike the raw mutex calls above, which return 40, the engine's locks succeed without the
    // library, so their callers need not know which mode is active.
    for (auto op : {global_lock_lang, global_unlock_lang, global_lock_table, global_unlock_table,
                    global_lock_threads, global_unlock_threads})
        EXPECT_EQ(op(), 0);
    // One record for the whole process.
    GlobalData* mine = global_data_get();
    ASSERT_NE(mine, nullptr);
    GlobalData* other = nullptr;
    std::thread([&] { other = global_data_get(); }).join();
    EXPECT_EQ(other, mine);
}

TEST_F(ThreadState, GlobalDataDefaultsPendingResultsAndRelease) {
    EXPECT_EQ(global_data_get(), nullptr);  // no key yet
    // 3 is the answer while no record can be had; once the key exists, a new record gives 0.
    EXPECT_EQ(get_line_direction(), 3);
    EXPECT_EQ(global_data_release_thread(), 0);
    ASSERT_EQ(global_data_init(), 1);
    EXPECT_EQ(global_data_release_thread(), 0);  // a thread without a record
    EXPECT_EQ(get_line_direction(), 0);           // creates the record
    GlobalData* g = global_data_get();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->dictionary_flags, 7);
    EXPECT_EQ(g->category_word, 0xFFFFu);
    EXPECT_EQ(g->stage_a_on, 1u);
    EXPECT_EQ(g->stage_b_on, 1u);
    EXPECT_EQ(g->pending_kind, 0);
    g->pending_kind = kOcrPendingText;
    g->pending_results.chars = static_cast<OcrCharResult*>(OCR_CALLOC(3, sizeof(OcrCharResult)));
    g->search_text = static_cast<char*>(OCR_CALLOC(1, 8));
    EXPECT_EQ(global_data_release_thread(), 0);  // releases the pending arrays (sanitizer checks)
    // A fresh record is recognised by its cleared pending_kind, not by its address, since the
    // allocator may hand out the same memory again.
    GlobalData* again = global_data_get();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->pending_kind, 0);
}

TEST_F(ThreadState, WorkRecordIsSizedFromTheDictionarySet) {
    ASSERT_EQ(global_data_init(), 1);
    DictionarySet& set = engine_dictionary_set();
    // The counts must be set before the work record is created, as they size its buffers: 40 codes
    // need at least 320 bytes of keys, 3 words at least 12 bytes of index bits.
    set.code_count = 40;
    set.index_words = 3;
    RecognitionWork* w = global_data_create_work();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(w) % 16, 0u);
    EXPECT_EQ(w->dictionaries, &set);
    EXPECT_EQ(w->global, global_data_get());
    EXPECT_GE(OCR_MSIZE(w->keys), 40 * sizeof(uint64_t));
    EXPECT_GE(OCR_MSIZE(w->index_bits), 3 * sizeof(uint32_t));
    EXPECT_GE(OCR_MSIZE(w->buffer_16388), 16388u);
    // Index 2 is the last of the three words, so this write touches the end of the requested size.
    w->index_bits[2] = 1;
    global_data_free_work(w);
    global_data_free_work(nullptr);
    // The set is shared by the process, so its counts go back to zero for later users.
    set.code_count = 0;
    set.index_words = 0;
}

TEST_F(ThreadState, WithTheLibraryEachThreadHasItsOwnStateAndTheLocksLock) {
    ASSERT_EQ(dyn_pthread_load(KORVANE_OCR_BIN_DIR), 1);
    EXPECT_EQ(dyn_pthread_load(KORVANE_OCR_BIN_DIR), 1);  // a second reference
    dyn_pthread_unload();
    // Two loads and one unload leave one reference, so the library stays bound.
    ASSERT_EQ(dyn_pthread_available(), 1);
    // Locks before the mutexes exist fail.
    EXPECT_EQ(global_lock_lang(), 14);
    ASSERT_EQ(global_data_init(), 1);

    int value = 3;
    DynThreadId id = 0;
    ASSERT_EQ(dyn_pthread_create(&id, nullptr, Routine, &value), 0);
    void* result = nullptr;
    ASSERT_EQ(dyn_pthread_join(id, &result), 0);
    EXPECT_EQ(result, &value);

    GlobalData* mine = global_data_get();
    ASSERT_NE(mine, nullptr);
    // A nonzero mark on this thread's record: the other thread must still read 0, and this one
    // must still read 2 afterwards.
    mine->line_direction = 2;
    GlobalData* other = nullptr;
    int otherDirection = -1;
    std::thread([&] {
        other = global_data_get();
        otherDirection = get_line_direction();
        // The record is released by the key's destructor at thread end.
        other->pending_results.marks = static_cast<OcrTextMark*>(OCR_CALLOC(2, sizeof(OcrTextMark)));
    }).join();
    EXPECT_NE(other, mine);
    EXPECT_EQ(otherDirection, 0);
    EXPECT_EQ(get_line_direction(), 2);

    // The language lock excludes a second thread until it is released.
    ASSERT_EQ(global_lock_lang(), 0);
    std::atomic<bool> entered{false};
    std::thread waiter([&] {
        EXPECT_EQ(global_lock_lang(), 0);
        entered = true;
        EXPECT_EQ(global_unlock_lang(), 0);
    });
    DynMutex probe = nullptr;
    ASSERT_EQ(dyn_pthread_mutex_init(&probe, nullptr), 0);
    EXPECT_EQ(dyn_pthread_mutex_trylock(&probe), 0);
    // Even the thread that holds the mutex is refused, and trylock returns at once where a plain
    // lock would wait.
    EXPECT_EQ(dyn_pthread_mutex_trylock(&probe), 16);  // EBUSY: held
    EXPECT_EQ(dyn_pthread_mutex_unlock(&probe), 0);
    EXPECT_EQ(dyn_pthread_mutex_destroy(&probe), 0);
    EXPECT_FALSE(entered);
    EXPECT_EQ(global_unlock_lang(), 0);
    // The waiter sets entered only after getting the lock, so it must be joined before the flag is
    // checked.
    waiter.join();
    EXPECT_TRUE(entered);
    for (auto op : {global_lock_table, global_unlock_table, global_lock_threads, global_unlock_threads})
        EXPECT_EQ(op(), 0);
}

TEST_F(ThreadState, ALibraryWithoutOneEntryIsNotUsed) {
    EXPECT_EQ(dyn_pthread_load(KORVANE_OCR_TEST_PARTIAL_DIR), 0);
    EXPECT_EQ(dyn_pthread_available(), 0);
    EXPECT_EQ(dyn_pthread_load("/nonexistent-folder"), 0);
    DynMutex m = nullptr;
    // After both failed loads the layer still answers as if no library had ever been tried.
    EXPECT_EQ(dyn_pthread_mutex_init(&m, nullptr), 40);
}

}  // namespace
