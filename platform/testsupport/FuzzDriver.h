// What a fuzz target may give the fuzz driver (FuzzDriver.cpp) beside
// LLVMFuzzerTestOneInput.
#pragma once

// The blocks the target's parser holds in the allocator the target counts.
// A target that defines it has the driver ask it before and after every
// input: an input after which more are held fails the run, named (its seed
// file, or its mutation with the input written out for a replay). Targets
// that do not define it run without the check.
extern "C" long KorvaneFuzzHeldBlocks();
