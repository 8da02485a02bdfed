// The tests that scan with the product's own pipeline put the
// installation's pipeline settings in place of the test units'.
#pragma once

#include "source/tests/stack/EndToEndSession.h"

#include <fstream>

namespace e2e {

// The installation's pipeline settings beside the pipeline core of the tree.
// What else the installation leaves (the barcode engine's key) the source
// writes itself when it opens.
inline ::testing::AssertionResult UseProductPipeline() {
    std::ifstream product(KORVANE_PRODUCT_PIPELINE);
    if (!(std::ofstream(kCoreDir + "/OnxipDefaultScan.onxs") << product.rdbuf()))
        return ::testing::AssertionFailure() << "the product's pipeline settings";
    return ::testing::AssertionSuccess();
}

}  // namespace e2e
