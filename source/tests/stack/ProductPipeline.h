// The tests that scan with the product's own pipeline put the
// installation's pipeline settings in place of the test units'.
#pragma once

#include "source/tests/stack/EndToEndSession.h"

#include "platform/base/Errors.h"
#include "platform/config/Registry.h"

#include <fstream>

namespace e2e {

// The installation's pipeline settings beside the pipeline core of the tree,
// and the barcode engine's folder key.
inline ::testing::AssertionResult UseProductPipeline() {
    std::ifstream product(KORVANE_PRODUCT_PIPELINE);
    std::ofstream(kCoreDir + "/OnxipDefaultScan.onxs") << product.rdbuf();
    plat::HKEY key = nullptr;
    if (plat::RegCreateKeyEx(plat::HKEY_LOCAL_MACHINE, "SOFTWARE\\Korvane\\Vondra\\IpCore\\dirlookup", 0, nullptr, 0,
                             plat::KEY_ALL_ACCESS, nullptr, &key, nullptr) != plat::ERROR_SUCCESS)
        return ::testing::AssertionFailure() << "the barcode engine's key";
    plat::RegCloseKey(key);
    return ::testing::AssertionSuccess();
}

}  // namespace e2e
