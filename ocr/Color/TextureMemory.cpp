/*
 * Keeps a per-thread record of live blocks as a doubly linked chain of pages with 4096 slots each,
 * the chain's two ends being held in GlobalData. texture_alloc enters a new block in the first
 * free slot it meets, and texture_free clears the slot before it frees the block. A page whose
 * last slot empties is freed at once. figure_texture_free releases whatever is still recorded,
 * while figure_texture_reset merely forgets the chain, so it belongs before a figure's first
 * allocation.
 */
#include "ocr/Color/TextureMemory.h"

#include "ocr/base/GlobalData.h"
#include "ocr/base/TrackedAlloc.h"

namespace texture_memory_detail {

constexpr int kSlots = 4096;

struct TexturePage {
    TexturePage* previous;
    TexturePage* next;
    // Number of non-null slots. It lets a full page be skipped without a scan, so it has to change
    // together with the slots.
    int32_t count;
    void* slots[kSlots];
};

// Returns a reference into GlobalData, so assigning to Head or Tail changes the thread's own
// field.
TexturePage*& Head(GlobalData* g) { return reinterpret_cast<TexturePage*&>(g->texture_pages_head); }
TexturePage*& Tail(GlobalData* g) { return reinterpret_cast<TexturePage*&>(g->texture_pages_tail); }

void texture_page_append(GlobalData* g, TexturePage* page) {
    page->next = nullptr;
    page->previous = Tail(g);
    if (Tail(g)) Tail(g)->next = page;
    Tail(g) = page;
    if (!Head(g)) Head(g) = page;
}

void texture_page_unlink(GlobalData* g, TexturePage* page) {
    if (page->previous) page->previous->next = page->next;
    if (page->next) page->next->previous = page->previous;
    if (Head(g) == page) Head(g) = page->next;
    if (Tail(g) == page) Tail(g) = page->previous;
}

}  // namespace texture_memory_detail

int texture_register(void* block) {
    using namespace texture_memory_detail;
    GlobalData* g = global_data_get();
    if (!g) return 0;
    for (TexturePage* p = Head(g); p; p = p->next) {
        if (p->count >= kSlots) continue;
        for (int s = 0; s < kSlots; ++s)
            if (!p->slots[s]) {
                p->slots[s] = block;
                ++p->count;
                return 1;
            }
    }
    auto* page = static_cast<TexturePage*>(OCR_CALLOC(1, sizeof(TexturePage)));
    if (!page) return 0;
    texture_page_append(g, page);
    page->slots[0] = block;
    page->count = 1;
    return 1;
}

void texture_unregister(void* block) {
    using namespace texture_memory_detail;
    GlobalData* g = global_data_get();
    if (!g || !block) return;
    for (TexturePage* p = Head(g); p; p = p->next)
        for (int s = 0; s < kSlots; ++s)
            if (p->slots[s] == block) {
                p->slots[s] = nullptr;
                if (--p->count == 0) {
                    // The page leaves the chain before it is freed, and the function must return
                    // afterwards because p->next can no longer be read.
                    texture_page_unlink(g, p);
                    OCR_FREE(p);
                }
                return;
            }
}

void* texture_alloc(uint32_t count, uint32_t size) {
    void* block = OCR_CALLOC(count, size);
    if (!block) return nullptr;
    if (!texture_register(block)) {
        OCR_FREE(block);
        return nullptr;
    }
    return block;
}

void* texture_alloc2(uint32_t count, uint32_t size) { return texture_alloc(count, size); }

void texture_free(void* block) {
    // Off the list first, or figure_texture_free would free the block a second time.
    texture_unregister(block);
    OCR_FREE(block);
}

int figure_texture_reset() {
    if (GlobalData* g = global_data_get()) {
        g->texture_pages_head = nullptr;
        g->texture_pages_tail = nullptr;
    }
    return 0;
}

void figure_texture_free() {
    using namespace texture_memory_detail;
    GlobalData* g = global_data_get();
    if (!g) return;
    for (TexturePage* p = Head(g); p;) {
        // Read now, since p is freed before the loop moves on.
        TexturePage* next = p->next;
        for (void* block : p->slots) OCR_FREE(block);
        OCR_FREE(p);
        p = next;
    }
    Head(g) = nullptr;
    Tail(g) = nullptr;
}
