// The processor class of a signature (CPUID leaf 1 EAX and 0x3FF0: type,
// family and model bits): 1 to 6, 99 for any other.
#pragma once

namespace rztchkcpu {

int ClassOfSignature(unsigned signature);

}  // namespace rztchkcpu
