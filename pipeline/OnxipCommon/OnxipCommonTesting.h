// Test seams of OnxipCommon's memory manager: a simulated memory shortage
// and a shorter retry time limit, so that tests reach the retry path
// without exhausting the machine or waiting for seconds.
#pragma once

#include <cstdint>

#define ONXIP_COMMON_TEST_API __attribute__((visibility("default")))

namespace onxip::testing {

// While on, every heap and global-memory allocation of the memory manager
// fails as if memory were short.
ONXIP_COMMON_TEST_API void SetMemoryShortage(bool on);

// Replaces the time limit of the retry loop (ms); 0 restores the normal
// limit of 5000 ms plus the tick-count jitter.
ONXIP_COMMON_TEST_API void SetRetryTimeLimit(uint32_t milliseconds);

// Number of retries counted by the memory registry since it started.
ONXIP_COMMON_TEST_API uint64_t RetryCount();

// Number of frees of unregistered blocks since the registry started.
ONXIP_COMMON_TEST_API uint64_t UnregisteredFreeCount();

// Number of freed blocks the pool keeps for reuse.
ONXIP_COMMON_TEST_API uint32_t PooledBlockCount();

}  // namespace onxip::testing
