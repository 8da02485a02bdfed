// The pixel types a JPEG file transfer allows: grey and colour only.
#pragma once

// The library's ICAP_PIXELTYPE enumeration, when it holds both grey and RGB,
// becomes {grey, RGB}: current and default grey when either was grey before,
// else RGB. ICAP_COMPRESSION becomes JPEG in the source and the library.
void RestrictPixelTypesForJpeg();
// When the current pixel type is neither grey nor RGB, the enumeration's
// current and default move to RGB (grey when there is no RGB).
// ICAP_COMPRESSION becomes JPEG in the source and the library.
void SelectPixelTypeForJpeg();
