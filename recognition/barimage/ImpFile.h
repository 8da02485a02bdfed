// Image files and DIBs: BMP reading and writing (members of CImpImage),
// conversion of packed DIBs, the built-in formats and the library's file
// name services.
#pragma once

#include "platform/base/Types.h"
#include "recognition/barimage/BarimageApi.h"

class CImpImage;
namespace plat {
struct BITMAPINFOHEADER;
}

class BARIMAGE_API CImpSetImage {
public:
    // Replaces image by a converted copy of the packed DIB (1, 4, 8 or 24
    // bits; 4- and 8-bit DIBs become 8-bit with a grey palette, else 24-bit).
    // size != 0 is the DIB's byte count and is checked first. Raises
    // IMP_E_PARAM for a short DIB or another bit count.
    static void SetDIB(CImpImage& image, const plat::BITMAPINFOHEADER* dib, unsigned int size);
    static void SetDIB(CImpImage& image, const plat::BITMAPINFOHEADER* dib);
};

class BARIMAGE_API CImpStatus {
public:
    // The built-in file formats: 1 TIFF, 2 JPEG, 4 BMP.
    static DWORD GetFileSupport();
};

class BARIMAGE_API ImpFilePath {
public:
    // 1 when ext starts with a dot and equals path's extension ignoring case.
    static int Suffix(const char* path, const char* ext);
    // out = path without its extension followed by ext, cut to size - 1: 1
    // when it fitted, 0 when cut or an argument is missing.
    static int ReplaceSuffix(char* out, unsigned int size, const char* path, const char* ext);
    static int ReplaceSuffix(char* path, unsigned int size, const char* ext);
    // The file name with extension, into out or, when out is null or size 0,
    // into one buffer of the library.
    static const char* GetFname(const char* path, char* out, unsigned int size);
    // A new empty file (deleted again unless keep) or folder under a unique
    // name "<folder>/<prefix><5 hex digits><ext>": 0, IMP_E_PARAM for a
    // missing or short out, IMP_E_SELECTOR when no free name was found.
    static DWORD MakeTempPath(char* out, unsigned int size, const char* ext, int keep, const char* folder,
                              const char* prefix);
    static DWORD MakeTempDirectory(char* out, unsigned int size, const char* ext, const char* folder,
                                   const char* prefix);
};
