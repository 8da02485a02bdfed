// The per-thread list of blocks the figure texture analysis allocates, so
// that every block still recorded can be freed at the end of a figure
// whatever path the analysis took.
#pragma once

#include <cstdint>

// A zeroed block of count x size bytes, recorded on the thread's list; null
// when memory runs out or the block cannot be recorded (it is freed again).
void* texture_alloc(uint32_t count, uint32_t size);
void* texture_alloc2(uint32_t count, uint32_t size);
// Takes the block off the list (when it is there) and frees it.
void texture_free(void* block);
// 1 recorded, 0 without thread state or when a new page cannot be had.
int texture_register(void* block);
void texture_unregister(void* block);
// Empties the list without freeing anything; 0.
int figure_texture_reset();
// Frees every block still recorded, then the pages; the list is empty after.
void figure_texture_free();
