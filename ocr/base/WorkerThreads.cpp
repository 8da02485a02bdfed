/*
 * Holds the single definition behind the header's extern declaration.
 */
#include "ocr/base/WorkerThreads.h"

uint32_t worker_thread_count = 0;
