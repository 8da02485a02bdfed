// The segment-colour recognition flow: the page layout analysis cuts the
// page into regions, every table region is analysed again as a page of its
// own, every text region is recognised (by the calling thread and at most
// one extra worker), oversized-character regions may become figures, and
// the result is flattened into one DocumentStructure.
#include "ocr/RecognizeDocument/SegmentColorRecognition.h"

#include "ocr/RecognizeDocument/BigChar.h"
#include "ocr/RecognizeDocument/DocumentFlowStages.h"
#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/RecognizeDocument/RegionRecognition.h"
#include "ocr/RecognizeDocument/TableReanalysis.h"
#include "ocr/Ryouiki/LayoutAnalysis.h"
#include "ocr/base/ArgumentChecks.h"
#include "ocr/base/BitmapInfoUtil.h"
#include "ocr/base/EngineParams.h"
#include "ocr/base/EngineState.h"
#include "ocr/base/GlobalData.h"
#include "ocr/base/Profiler.h"
#include "ocr/base/ThreadBinding.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/WorkerThreads.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace segment_color_impl {

// Both codes carry a low word that accepted() rejects: 0x20001 has low word 1 and 0x2000E has 14,
// the same low words binary_recognition_worker returns for a failed lock.
constexpr uint32_t kNoMemory = 0x20001;
constexpr uint32_t kThreadFailed = 0x2000E;
constexpr uint16_t kSeparatorCode = 12;

// Judges only the low 16 bits, so the high word of a code does not matter: 0x10003 is accepted,
// 0x20001 is not. Code 8 is also what recognize_block returns for a block with nothing to read, so
// such a block does not end the run.
bool accepted(uint32_t rc) {
    const uint32_t low = rc & 0xFFFF;
    return low == 0 || low == 3 || low == 8;
}

// The memory is zero-filled and no constructor runs, so T has to be a type for which all-zero
// bytes are a usable start. Returns null when out of memory.
template <class T>
T* New() {
    return static_cast<T*>(OCR_CALLOC(1, sizeof(T)));
}

// A new marker record: code, and 1 in the next result word.
DocChar* NewMarker(uint16_t code, DocBlock* block) {
    auto* c = New<DocChar>();
    if (!c) return nullptr;
    c->result[0] = code;
    c->result[1] = 1;
    c->block = block;
    return c;
}

// Matches exactly the record NewMarker(kDocCodeEndOfList, ...) builds; the code alone, without the
// 1 after it, does not count as an end.
bool is_end_record(const DocChar* c) { return c && c->result[0] == kDocCodeEndOfList && c->result[1] == 1; }

// Edges are inclusive, so sharing one pixel column or row is enough: x2 = 10 against x1 = 10
// touches, against x1 = 11 does not.
bool boxes_touch(const OcrBox& a, const OcrBox& b) {
    return a.x1 <= b.x2 && b.x1 <= a.x2 && a.y1 <= b.y2 && b.y1 <= a.y2;
}

// The 1-bit page as rows of (width + 7) / 8 bytes from the top, set bits
// black, padding bits cleared. False out of memory.
bool make_page_bits(const void* dib, int resolution, OcrBitImage* out) {
    // Width and height sit at byte offsets 4 and 8 of the bitmap header. Copying them out avoids
    // any alignment demand on the pointer.
    int32_t w = 0, h = 0;
    std::memcpy(&w, static_cast<const uint8_t*>(dib) + 4, 4);
    std::memcpy(&h, static_cast<const uint8_t*>(dib) + 8, 4);
    const int height = h < 0 ? -h : h;
    const int row_bytes = (w + 7) / 8;
    // The extra byte keeps the request above zero bytes even for an empty page.
    auto* bits = static_cast<uint8_t*>(OCR_CALLOC(static_cast<size_t>(row_bytes) * height + 1, 1));
    if (!bits) return false;
    // The first header field is the header's own size, and the palette follows directly after it.
    uint32_t header = 40;
    std::memcpy(&header, dib, 4);
    const uint8_t* palette = static_cast<const uint8_t*>(dib) + header;
    // A black first palette entry means clear bits are black, so the rows have to be inverted to
    // get set bits for black.
    const bool invert = palette[0] == 0 && palette[1] == 0 && palette[2] == 0;
    const uint8_t* src = bmi_bits(dib);
    const int64_t stride = bmi_stride(dib);
    // Mask of the valid leading bits in a row's last byte. For w = 10 the shift is 7 - 1 = 6 and
    // the mask 0xC0, two pixels; for w = 16 the shift is 0 and the whole byte stays.
    const uint8_t keep = static_cast<uint8_t>(0xFF << (7 - (w - 1) % 8));
    for (int y = 0; y < height; ++y) {
        // A positive height means the bitmap is stored bottom row first, so output row 0 comes
        // from source row height - 1; a negative height is already top-down.
        const uint8_t* s = src + (h > 0 ? height - 1 - y : y) * stride;
        uint8_t* d = bits + static_cast<size_t>(y) * row_bytes;
        if (invert) {
            for (int x = 0; x < row_bytes; ++x) d[x] = static_cast<uint8_t>(~s[x]);
            // Inverting turns zero padding into set bits, which would read as black pixels at the
            // right edge without this mask.
            d[row_bytes - 1] &= keep;
        } else {
            std::memcpy(d, s, static_cast<size_t>(row_bytes));
        }
    }
    // Resolution goes into the low half and the row size into the high half: 300 and 310 bytes (a
    // page 2480 wide) give 0x0136012C. Both must therefore fit in 16 bits.
    out->resolution_rowbytes = static_cast<uint32_t>(resolution & 0xFFFF) | static_cast<uint32_t>(row_bytes) << 16;
    out->rows = static_cast<uint32_t>(height);
    out->pixels = bits;
    return true;
}

// Bits per pixel, a 16-bit field at offset 14 of the bitmap header. A value of 1 makes the caller
// build the shared 1-bit page.
int dib_depth(const void* dib) {
    uint16_t depth = 0;
    std::memcpy(&depth, static_cast<const uint8_t*>(dib) + 14, 2);
    return depth;
}

// The flow's shared state for the text recognition of one block.
struct FlowContext {
    // Both workers read this context at the same time, so it must stay unchanged while text
    // recognition runs.
    const DocumentInput* input;
    const DocumentOptions* options;
    const OcrBitImage* page_bits;  // null for colour and grey pages
    bool euc_kr;
};

// A block the layout analysis clamped to the region from outside it has
// x2 < x1 or y2 < y1: there is nothing of it to read.
bool outside_region(const DocBlock* b) { return b->box.x2 < b->box.x1 || b->box.y2 < b->box.y1; }

// Writes only to the given block, apart from what callBinaryRecognition does. Callers pass text
// blocks only and test the result with accepted().
uint32_t recognize_block(const FlowContext& f, DocBlock* block) {
    if (f.euc_kr) block->direction = 0;
    if (outside_region(block)) return 8;
    // On a 1-bit page a measured text green of 255 means light text on a dark ground; such a block
    // is passed as kRegionFigure instead of kRegionText. Without page bits the test is skipped and
    // kRegionText is used.
    const bool reversed = f.page_bits && block->text_color.measured.green == 255;
    profile_begin("callBinaryRecognition");
    const uint32_t rc =
        callBinaryRecognition(f.input, f.options, block, f.page_bits, reversed ? kRegionFigure : kRegionText);
    profile_end("callBinaryRecognition");
    return rc;
}

// index refers to the structure's block list and key is the sort weight, so the blocks themselves
// keep their places while the work is reordered.
struct WorkItem {
    uint32_t index;
    uint64_t key;
};

}  // namespace segment_color_impl

// One participant of the threaded text recognition.
struct BinaryRecognitionTask {
    uint32_t block_count;
    DocBlock** blocks;
    const segment_color_impl::FlowContext* flow;
    const segment_color_impl::WorkItem* order;
    // Position in order of the next item to hand out. It is shared by both participants and may be
    // touched only while mutex is held.
    uint32_t* next;
    DynMutex* mutex;
    int id;  // 1 the started thread, 2 the calling thread
    uint32_t result;
};

// Both participants run this loop over one shared queue until it is empty or one of their own
// blocks fails. A failure ends only the participant that met it; the other goes on with the
// remaining items. Lock error 12 (ENOMEM) becomes 1 and other lock errors 14, neither of which
// accepted() lets through.
uint32_t binary_recognition_worker(BinaryRecognitionTask* task) {
    using namespace segment_color_impl;
    for (;;) {
        if (const int rc = dyn_pthread_mutex_lock(task->mutex)) return rc == 12 ? 1u : 14u;
        if (*task->next >= task->block_count) {
            dyn_pthread_mutex_unlock(task->mutex);
            return 0;
        }
        // The item is read and the counter advanced under the lock, so no block is handed out
        // twice. Recognition itself runs after the unlock, which lets the two participants work in
        // parallel.
        const uint32_t index = task->order[(*task->next)++].index;
        dyn_pthread_mutex_unlock(task->mutex);
        DocBlock* block = task->blocks[index];
        if (!block || block->kind != kDocBlockText) continue;
        const uint32_t rc = recognize_block(*task->flow, block);
        if (!accepted(rc)) return rc;
    }
}

namespace segment_color_impl {

void* worker_entry(void* argument) {
    auto* task = static_cast<BinaryRecognitionTask*>(argument);
    // The result travels back through the task record, not the thread's return value; the caller
    // may read it only after joining.
    task->result = binary_recognition_worker(task);
    global_data_release_thread();
    return nullptr;
}

// Text blocks largest first, the other blocks after them.
std::vector<WorkItem> order_blocks_for_workers(const DocumentStructure* s) {
    // Starting with the big blocks keeps one long item from being left for the end while the other
    // participant has run out of work.
    std::vector<WorkItem> order(s->block_count);
    for (uint32_t i = 0; i < s->block_count; ++i) {
        const DocBlock* b = s->blocks[i];
        // Other blocks keep their index as key, which is below block_count, while a text block
        // gets block_count plus its pixel area. With 5 blocks, a table at index 3 has key 3 and a
        // text block of 100 by 20 pixels has 5 + 2000 = 2005, so it sorts ahead.
        uint64_t key = i;
        if (b && b->kind == kDocBlockText)
            key = s->block_count + static_cast<uint64_t>(b->box.x2 - b->box.x1 + 1) * (b->box.y2 - b->box.y1 + 1);
        order[i] = {i, key};
    }
    std::stable_sort(order.begin(), order.end(), [](const WorkItem& a, const WorkItem& b) { return a.key > b.key; });
    return order;
}

// The calling thread takes work too, so all blocks are processed even when no extra thread could
// be started. order, next, mutex and tasks live on this stack frame, so a started thread must be
// joined before returning.
uint32_t recognize_threaded(const FlowContext& f, DocumentStructure* s) {
    profile_begin("callBinaryRecognitionByMultiThread");
    const std::vector<WorkItem> order = order_blocks_for_workers(s);
    DynMutex mutex{};
    if (const int rc = dyn_pthread_mutex_init(&mutex, nullptr)) {
        profile_end("callBinaryRecognitionByMultiThread");
        return rc == 12 ? kNoMemory : kThreadFailed;
    }
    uint32_t next = 0;
    BinaryRecognitionTask tasks[2];
    for (int i = 0; i < 2; ++i)
        tasks[i] = BinaryRecognitionTask{s->block_count, s->blocks, &f, order.data(), &next, &mutex, i + 1, 0};
    DynThreadId thread{};
    bool started = false;
    uint32_t count_error = static_cast<uint32_t>(global_lock_threads());
    if (count_error == 0) {
        // worker_thread_count is shared beyond this call, hence the lock around test and
        // increment. If an extra worker is already counted, or creation fails, started stays false
        // and tasks[0].result keeps its 0.
        if (worker_thread_count == 0 && dyn_pthread_create(&thread, nullptr, worker_entry, &tasks[0]) == 0) {
            started = true;
            ++worker_thread_count;
        }
        count_error = static_cast<uint32_t>(global_unlock_threads());
    }
    // Called directly rather than through worker_entry, so the calling thread does not go through
    // global_data_release_thread.
    tasks[1].result = binary_recognition_worker(&tasks[1]);
    uint32_t rc = 0;
    if (started) {
        void* ignored = nullptr;
        if (dyn_pthread_join(thread, &ignored) != 0) rc = kThreadFailed;
        // The worker is counted out only after the join. An error here is kept in count_error only
        // if no earlier one is recorded.
        if (const int lock = global_lock_threads(); lock == 0) {
            --worker_thread_count;
            if (const int unlock = global_unlock_threads(); unlock && !count_error)
                count_error = static_cast<uint32_t>(unlock);
        } else if (!count_error) {
            count_error = static_cast<uint32_t>(lock);
        }
    }
    if (const int d = dyn_pthread_mutex_destroy(&mutex); d && !rc) rc = d == 12 ? kNoMemory : kThreadFailed;
    profile_end("callBinaryRecognitionByMultiThread");
    // Thread and mutex errors come first, then counter errors, then the started thread's result,
    // then the calling thread's. Accepted but nonzero codes such as 3 or 8 can come out here, so
    // the caller still applies accepted().
    if (rc) return rc;
    if (count_error) return count_error | 0x20000;
    if (tasks[0].result) return tasks[0].result;
    return tasks[1].result;
}

// The text blocks inside the nodes of table blocks, through tables inside
// those nodes. False when the list cannot grow.
bool collect_cell_text_blocks(const DocBlock* table, std::vector<const DocBlock*>* out) {
    for (uint32_t n = 0; table->sub_nodes && n < table->sub_node_count; ++n) {
        const DocNode* node = table->sub_nodes[n];
        for (uint32_t i = 0; node && node->blocks && i < node->block_count; ++i) {
            const DocBlock* b = node->blocks[i];
            if (!b) continue;
            if (b->kind == kDocBlockText) {
                // Growing the vector can throw; the exception is turned into a plain false so that
                // it does not leave this function.
                try {
                    out->push_back(b);
                } catch (...) {
                    return false;
                }
            } else if (b->kind == kDocBlockTable && !collect_cell_text_blocks(b, out)) {
                return false;
            }
        }
    }
    return true;
}

// For a block that leaves the structure altogether: it frees the contents, the borders, the image
// with its two buffers, and the record. Whoever calls it must also drop the pointer from the list.
// Demotion to a figure frees only the contents, because the block stays listed.
void free_top_block(DocBlock* b) {
    free_block_content(b);
    OCR_FREE(b->adjacent_borders);
    if (b->image) {
        OCR_FREE(const_cast<uint8_t*>(b->image->pixels));
        OCR_FREE(const_cast<OcrBox*>(b->image->exclusions));
        OCR_FREE(b->image);
    }
    OCR_FREE(b);
}

}  // namespace segment_color_impl

// Returns 1 on success and 0 when memory runs out, the reverse of the result codes elsewhere. Only
// top-level text blocks are removed; the cell blocks they are compared with belong to tables and
// stay, so the collected pointers remain valid during the loop.
int remove_overlapping_text_blocks(DocumentStructure* s) {
    using namespace segment_color_impl;
    std::vector<const DocBlock*> cell_blocks;
    for (uint32_t i = 0; i < s->block_count; ++i)
        if (s->blocks[i] && s->blocks[i]->kind == kDocBlockTable && !collect_cell_text_blocks(s->blocks[i], &cell_blocks))
            return 0;
    uint32_t i = 0;
    while (i < s->block_count) {
        DocBlock* b = s->blocks[i];
        bool overlaps = false;
        for (const DocBlock* c : cell_blocks) overlaps = overlaps || (b && b->kind == kDocBlockText && boxes_touch(b->box, c->box));
        // After a removal i is not advanced, because the next block has slid into this position.
        // With blocks A, B, C and B removed at i = 1, C is examined next at i = 1.
        if (!overlaps) {
            ++i;
            continue;
        }
        free_top_block(b);
        std::memmove(s->blocks + i, s->blocks + i + 1, (s->block_count - i - 1) * sizeof(DocBlock*));
        s->blocks[--s->block_count] = nullptr;
    }
    return 1;
}

namespace segment_color_impl {

// Same test as for top-level blocks, applied to the cells and to nested tables. Only the kind and
// contents change; the node's list keeps its length and order.
void demote_in_table(DocBlock* table, const BigCharPage& page, int threshold) {
    for (uint32_t n = 0; table->sub_nodes && n < table->sub_node_count; ++n) {
        DocNode* node = table->sub_nodes[n];
        for (uint32_t i = 0; node && node->blocks && i < node->block_count; ++i) {
            DocBlock* b = node->blocks[i];
            if (!b) continue;
            if ((b->kind == kDocBlockText || b->kind == kDocBlockTableText) && is_big_char_block(b, page, threshold)) {
                free_block_content(b);
                b->kind = kDocBlockFigure;
            } else if (b->kind == kDocBlockTable) {
                demote_in_table(b, page, threshold);
            }
        }
    }
}

}  // namespace segment_color_impl

// Has to run before build_flat_lists, which copies this block order into the root node and gives
// end records and separators only to text kinds.
void demote_big_char_blocks(DocumentStructure* s, const DocumentInput* input) {
    using namespace segment_color_impl;
    const int threshold = engine_param_BigCharTh();
    const BigCharPage page{input->image->dib, input->image->resolution};
    for (uint32_t i = 0; i < s->block_count; ++i) {
        DocBlock* b = s->blocks[i];
        if (!b) continue;
        if ((b->kind == kDocBlockText || b->kind == kDocBlockTableText) && is_big_char_block(b, page, threshold)) {
            free_block_content(b);
            b->kind = kDocBlockFigure;
        } else if (b->kind == kDocBlockTable) {
            demote_in_table(b, page, threshold);
        }
    }
    // Groups the blocks by kind value, keeping the existing order within a kind. Null entries
    // count as kind 0.
    std::stable_sort(s->blocks, s->blocks + s->block_count, [](const DocBlock* a, const DocBlock* b) {
        return (a ? a->kind : 0u) < (b ? b->kind : 0u);
    });
}

namespace segment_color_impl {

struct TableCounts {
    uint32_t nodes = 0, ruled = 0, blocks = 0, cells = 0;
};

// Sizes the arrays that flatten_table_items fills without bounds checks, so the two must walk the
// tables by the same rules. A node with the top flag bit set is counted itself, but its blocks are
// not.
void count_table_items(const DocBlock* table, TableCounts* c) {
    c->nodes += table->sub_node_count;
    c->ruled += table->ruled_line_count;
    c->cells += table->cell_count;
    for (uint32_t n = 0; table->sub_nodes && n < table->sub_node_count; ++n) {
        const DocNode* node = table->sub_nodes[n];
        if (!node || static_cast<int32_t>(node->flags) < 0) continue;
        c->blocks += node->block_count;
        for (uint32_t i = 0; node->blocks && i < node->block_count; ++i)
            if (node->blocks[i] && node->blocks[i]->kind == kDocBlockTable) count_table_items(node->blocks[i], c);
    }
}

// Appends pointers, using the structure's counts as write positions, so the counts must be reset
// and the arrays allocated beforehand. The order is depth first: a node comes before the nodes of
// tables nested in it.
void flatten_table_items(DocBlock* table, DocumentStructure* s) {
    for (uint32_t i = 0; table->ruled_lines && i < table->ruled_line_count; ++i)
        s->ruled_lines[s->ruled_line_count++] = table->ruled_lines[i];
    for (uint32_t i = 0; table->cells && i < table->cell_count; ++i) s->cells[s->cell_count++] = table->cells[i];
    for (uint32_t n = 0; table->sub_nodes && n < table->sub_node_count; ++n) {
        DocNode* node = table->sub_nodes[n];
        s->nodes[s->node_count++] = node;
        if (!node || static_cast<int32_t>(node->flags) < 0) continue;
        for (uint32_t i = 0; node->blocks && i < node->block_count; ++i)
            if (node->blocks[i] && node->blocks[i]->kind == kDocBlockTable) flatten_table_items(node->blocks[i], s);
    }
}

// Tables are included, so a table block also gets an end record and its own separator in the
// page's character list.
bool is_text_kind(uint32_t kind) { return kind == kDocBlockText || kind == kDocBlockTable || kind == kDocBlockTableText; }

// Appends the end record to a block without characters. False out of memory.
bool give_end_record(DocBlock* b) {
    if (b->char_count) return true;
    DocChar* end = NewMarker(kDocCodeEndOfList, b);
    if (!end) return false;
    // The new record is made first, so a failed reallocation only has to free that record; the
    // block's old array stays in place and char_count stays 0.
    auto** list = static_cast<DocChar**>(OCR_REALLOC(b->chars, sizeof(DocChar*)));
    if (!list) {
        OCR_FREE(end);
        return false;
    }
    b->chars = list;
    b->chars[0] = end;
    b->char_count = 1;
    return true;
}

}  // namespace segment_color_impl

// Turns the tree of blocks, tables and nodes into flat lists of nodes, ruled lines, cells, blocks
// and characters. Any nonzero return means out of memory and leaves the structure partly built, to
// be released by the caller with free_document_structure.
uint32_t build_flat_lists(DocumentStructure* s, const DocumentImage& image) {
    using namespace segment_color_impl;
    DocNode* root = New<DocNode>();
    if (!root) return kNoMemory;
    root->box = OcrBox{image.region[0], image.region[1], image.region[2], image.region[3]};
    root->blocks = static_cast<DocBlock**>(OCR_CALLOC(s->block_count ? s->block_count : 1, sizeof(DocBlock*)));
    if (!root->blocks) {
        OCR_FREE(root);
        return kNoMemory;
    }
    // The root gets its own copy of the top-level list, because s->blocks is later replaced by a
    // longer one that also holds the cells' blocks.
    if (s->block_count) std::memcpy(root->blocks, s->blocks, s->block_count * sizeof(DocBlock*));
    root->block_count = s->block_count;
    s->root = root;
    TableCounts counts;
    for (uint32_t i = 0; i < s->block_count; ++i)
        if (s->blocks[i] && s->blocks[i]->kind == kDocBlockTable) count_table_items(s->blocks[i], &counts);
    // The node list's last entry is the sentinel from the start, so that a
    // release at any point finds it there.
    s->nodes = static_cast<DocNode**>(OCR_CALLOC(counts.nodes + 2, sizeof(DocNode*)));
    DocNode* sentinel = New<DocNode>();
    if (!s->nodes || !sentinel) {
        OCR_FREE(sentinel);
        return kNoMemory;
    }
    // The top bit makes the flags negative as a signed number, which is how the walks over nodes
    // recognise an entry to skip.
    sentinel->flags = 0x80000000u;
    // Root first, sentinel last, table nodes between: a table with 2 nodes gives 4 entries, with
    // the sentinel at index 3.
    s->nodes[counts.nodes + 1] = sentinel;
    s->node_count = counts.nodes + 2;
    if (counts.ruled) {
        s->ruled_lines = static_cast<DocRuledLine**>(OCR_CALLOC(counts.ruled, sizeof(DocRuledLine*)));
        if (!s->ruled_lines) return kNoMemory;
    }
    // The tables' frames, as the document flow lists them, so that readers
    // of the document find the cells a character lies in.
    OCR_FREE(s->cells);
    s->cells = nullptr;
    s->cell_count = 0;
    if (counts.cells) {
        s->cells = static_cast<DocCell**>(OCR_CALLOC(counts.cells, sizeof(DocCell*)));
        if (!s->cells) return kNoMemory;
    }
    const uint32_t total_blocks = s->block_count + counts.blocks;
    auto** blocks = static_cast<DocBlock**>(OCR_CALLOC(total_blocks ? total_blocks : 1, sizeof(DocBlock*)));
    if (!blocks) return kNoMemory;
    s->nodes[0] = root;
    const uint32_t final_node_count = s->node_count;
    // node_count serves as the write position while the tables are flattened, starting after the
    // root. Nothing can return between here and the line that restores the full count, so a
    // release does not see the short one.
    s->node_count = 1;
    s->ruled_line_count = 0;
    s->cell_count = 0;
    for (uint32_t i = 0; i < s->block_count; ++i)
        if (s->blocks[i] && s->blocks[i]->kind == kDocBlockTable) flatten_table_items(s->blocks[i], s);
    s->node_count = final_node_count;
    uint32_t n = 0;
    // Top-level blocks come first, followed by the blocks of each node in node order. Three
    // top-level blocks and a table with two one-block cells give five entries.
    for (uint32_t i = 0; i < s->block_count; ++i) blocks[n++] = s->blocks[i];
    for (uint32_t k = 1; k + 1 < s->node_count; ++k) {
        DocNode* node = s->nodes[k];
        if (!node || static_cast<int32_t>(node->flags) < 0) continue;
        for (uint32_t i = 0; node->blocks && i < node->block_count; ++i) {
            DocBlock* b = node->blocks[i];
            // Text found in a node is relabelled as table text, which tells it apart from
            // top-level text in the flat list.
            if (b && b->kind == kDocBlockText) b->kind = kDocBlockTableText;
            blocks[n++] = b;
        }
    }
    OCR_FREE(s->blocks);
    s->blocks = blocks;
    s->block_count = n;
    uint32_t char_total = 0;
    for (uint32_t i = 0; i < n; ++i) {
        DocBlock* b = blocks[i];
        if (!b) continue;
        // Makes sure each text-kind block has at least one record before the total is taken, so a
        // slot exists for its separator.
        if (is_text_kind(b->kind) && !give_end_record(b)) return kNoMemory;
        char_total += b->char_count;
    }
    s->chars = static_cast<DocChar**>(OCR_CALLOC(char_total ? char_total : 1, sizeof(DocChar*)));
    if (!s->chars) return kNoMemory;
    s->char_count = 0;
    int64_t last_separator = -1;
    for (uint32_t i = 0; i < n; ++i) {
        DocBlock* b = blocks[i];
        if (!b) continue;
        // The page list shares the blocks' records. For a text kind the last slot is then replaced
        // by a new separator, while the block keeps its own last record. Two blocks with 3 and 1
        // records give four slots: two characters, separator, separator.
        for (uint32_t k = 0; k < b->char_count; ++k) s->chars[s->char_count++] = b->chars[k];
        if (!is_text_kind(b->kind) || !b->char_count) continue;
        DocChar* separator = NewMarker(kSeparatorCode, b);
        if (!separator) return kNoMemory;
        s->chars[s->char_count - 1] = separator;
        last_separator = s->char_count - 1;
    }
    if (last_separator >= 0) {
        // The last separator becomes the end of the whole list. The new marker is made before the
        // old one is freed, so running out of memory leaves the list intact.
        DocChar* end = NewMarker(kDocCodeEndOfList, s->chars[last_separator]->block);
        if (!end) return kNoMemory;
        OCR_FREE(s->chars[last_separator]);
        s->chars[last_separator] = end;
    }
    // Ends each text block's own list with an end record by overwriting its last one if needed.
    // The page list is unaffected, since it already holds a separate marker in that position.
    for (uint32_t i = 0; i < n; ++i) {
        DocBlock* b = blocks[i];
        if (!b || !is_text_kind(b->kind) || !b->char_count) continue;
        DocChar* last = b->chars[b->char_count - 1];
        if (last && !is_end_record(last)) {
            last->result[0] = kDocCodeEndOfList;
            last->result[1] = 1;
        }
    }
    for (uint32_t i = 0; i < n; ++i) {
        DocBlock* b = blocks[i];
        if (!b) continue;
        // The line records go away here, so the characters' line pointers are cleared below;
        // otherwise they would point to freed memory.
        for (uint32_t k = 0; b->lines && k < b->line_count; ++k) {
            if (!b->lines[k]) continue;
            OCR_FREE(b->lines[k]->chars);
            OCR_FREE(b->lines[k]);
        }
        OCR_FREE(b->lines);
        b->lines = nullptr;
        b->line_count = 0;
        for (uint32_t k = 0; b->chars && k < b->char_count; ++k)
            if (b->chars[k]) b->chars[k]->line = nullptr;
    }
    OCR_FREE(s->lines);
    s->lines = nullptr;
    s->line_count = 0;
    return 0;
}

// Returns 0 with the structure handed to the caller through out, or a code with out left null and
// everything built so far released. The steps depend on their order: table cells must exist before
// overlaps are looked for, and texts must be read before blocks are demoted and flattened.
uint32_t segment_color_recognition_run(const void* page_record, const uint32_t* option_words, DocumentStructure** out) {
    using namespace segment_color_impl;
    *out = nullptr;
    const auto* page = static_cast<const ColorPageRecord*>(page_record);
    // A local copy, so the direction changes below do not reach the caller's options.
    DocumentOptions options = *reinterpret_cast<const DocumentOptions*>(option_words);
    DocumentImage image{};
    image.size = sizeof image;
    image.dib = page->dib;
    image.resolution = page->resolution;
    // Each word packs x in the low half and y in the high half: region_start 0x00640032 gives x =
    // 50, y = 100.
    image.region[0] = static_cast<uint16_t>(page->region_start & 0xFFFF);
    image.region[1] = static_cast<uint16_t>(page->region_start >> 16);
    image.region[2] = static_cast<uint16_t>(page->region_end & 0xFFFF);
    image.region[3] = static_cast<uint16_t>(page->region_end >> 16);
    image.exclusions = page->boxes;
    image.exclusion_count = static_cast<int16_t>(page->box_count & 0xFFFF);
    const DocumentInput input{&image, nullptr, 0};

    // 1. Layout analysis.
    if (options.direction == 2) options.direction = 4;
    // The layout analysis gets direction 4 where the options say 2; the value is turned back to 2
    // before recognition.
    const LayoutOptions layout{options.direction, {0, 0, 0}};
    DocumentStructure* s = nullptr;
    profile_begin("ocr_layout_analysis");
    uint32_t rc = ocr_layout_analysis(page, &layout, &s);
    profile_end("ocr_layout_analysis");
    if (rc) {
        if (s) free_document_structure(s, nullptr);
        return rc;
    }
    // 2. The 1-bit page converted once for all blocks.
    OcrBitImage bits{};
    const bool mono = dib_depth(page->dib) == 1;
    // Common exit once the structure exists. It may run before the bits are made or after they are
    // released, which works because bits.pixels is null in both cases.
    const auto fail = [&](uint32_t code) {
        OCR_FREE(const_cast<uint8_t*>(bits.pixels));
        free_document_structure(s, nullptr);
        return code;
    };
    if (mono && !make_page_bits(page->dib, page->resolution, &bits)) return fail(kNoMemory);
    // 3. Direction for recognition.
    if (options.direction == 4) options.direction = 2;
    const bool euc_kr = (code_page_bits & kCodePageEucKr) != 0;
    if (euc_kr) options.direction = 0;
    // 4. Tables, among the blocks the analysis made.
    const uint32_t layout_blocks = s->block_count;
    for (uint32_t i = 0; i < layout_blocks; ++i) {
        if (!s->blocks[i] || s->blocks[i]->kind != kDocBlockTable || outside_region(s->blocks[i])) continue;
        profile_begin("callTableRecognition2");
        rc = callTableRecognition2(&input, &options, s, i);
        profile_end("callTableRecognition2");
        if (!accepted(rc)) return fail(rc);
    }
    // 5. Text blocks that repeat the text of a table cell.
    if (engine_param_RemoveOverlapTBs() && !remove_overlapping_text_blocks(s)) return fail(kNoMemory);
    // 6. Text recognition.
    const FlowContext flow{&input, &options, mono ? &bits : nullptr, euc_kr};
    if (engine_param_UseThread() && s->block_count > 1 && dyn_pthread_available()) {
        rc = recognize_threaded(flow, s);
        // Nonzero but accepted codes go on to the next step, as in the single-threaded loop below.
        if (rc && !accepted(rc)) return fail(rc);
    } else {
        const uint32_t count = s->block_count;
        for (uint32_t i = 0; i < count; ++i) {
            DocBlock* b = s->blocks[i];
            if (!b || b->kind != kDocBlockText) continue;
            rc = recognize_block(flow, b);
            if (!accepted(rc)) return fail(rc);
        }
    }
    // 7. Oversized characters.
    OCR_FREE(const_cast<uint8_t*>(bits.pixels));
    // Cleared so that a later failure in the flattening step does not free the buffer a second
    // time.
    bits.pixels = nullptr;
    if (engine_param_BigCharTh() > 0) demote_big_char_blocks(s, &input);
    // 8. Flat lists.
    if (build_flat_lists(s, image)) return fail(kNoMemory);
    *out = s;
    return 0;
}
