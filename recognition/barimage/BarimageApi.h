// Export marker of barimage: the classes and functions the barcode engine's
// libraries link by name. Everything else in the library stays hidden.
#pragma once

#define BARIMAGE_API __attribute__((visibility("default")))
