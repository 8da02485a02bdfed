// The process-wide count of extra worker threads the engine's flows are
// running (document recognition workers, stroke-edge row workers). Read and
// changed only while global_lock_threads is held; 0 at start.
#pragma once

#include <cstdint>

extern uint32_t worker_thread_count;
