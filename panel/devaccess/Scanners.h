// The scanner collection of the scanner access library: every target of
// every host adapter of the loaded ASPI layer is asked for its device type
// and INQUIRY data, and the scanners of this system's maker are kept with
// 16-bit handles (position + 1). When the loaded layer finds none, the other
// layers are tried in a fixed order. Also the product-id file beside the
// library that names the product ids of the scanner list.
#pragma once

#include "panel/devaccess/DevAccessApp.h"

#include <cstdint>
#include <string>

namespace devaccess {

// The file of product ids and names beside the library.
inline constexpr char kProductIdFile[] = "KvrScanner.id";
// The product id of a name the file does not list.
inline constexpr uint16_t kNoProductId = 0xFFFF;

// Empties the collection and collects the scanners of the loaded layer.
void CollectScanners();

// When the collection is empty: the system layer, then "ZKTAUPI.DLL", then
// the pass-through beside the library, each loaded afresh and kept when it
// yields a scanner. 1 when the collection holds a scanner; else code 1 is
// kept, no layer stays loaded and 0 is returned.
int CollectWithFallback();

// The collected scanner of a handle, or null.
const CScanner* ScannerOf(uint16_t handle);

// The product id of a product name (compared without regard to case) in the
// product-id file; kNoProductId when the file has no such line or cannot be
// read.
uint16_t LookupProductId(const std::string& name);

// Exclusive access around a series of device commands: through the layer's
// own entries when it has them; otherwise by the library's mutex family for
// a named scanner, and nothing for no name (1). EndExclusive ends the
// layer's exclusive access, and with releaseKeeper also the library's
// family.
int BeginExclusive(const std::string& name);
void EndExclusive(bool releaseKeeper);

}  // namespace devaccess
