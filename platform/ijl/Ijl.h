// The JPEG library layer: ijlInit, ijlRead, ijlWrite and ijlFree with their
// properties record, over libjpeg-turbo. A caller fills one properties
// record, initialises it, reads the parameters or the whole image of a JPEG
// file or memory buffer, or writes a whole image to a file or a memory
// buffer, and frees it again. Results are IJLERR values: 0 success,
// negative failures.
#pragma once

#include "platform/base/Api.h"

#include <cstdint>

namespace plat {

// What ijlRead and ijlWrite are asked to do. "JFILE" works on the file named
// by JPGFile, "JBUFF" on the memory buffer JPGBytes of JPGSizeBytes bytes.
enum IJLIOTYPE : int32_t {
    IJL_JFILE_READPARAMS = 0,       // JPGWidth, JPGHeight, JPGChannels, JPGColor, density
    IJL_JBUFF_READPARAMS = 1,
    IJL_JFILE_READWHOLEIMAGE = 2,   // the whole image into DIBBytes
    IJL_JBUFF_READWHOLEIMAGE = 3,
    IJL_JFILE_WRITEWHOLEIMAGE = 8,  // DIBBytes encoded to the file
    IJL_JBUFF_WRITEWHOLEIMAGE = 9,  // DIBBytes encoded into JPGBytes; JPGSizeBytes becomes the length
};

// Colour layouts of the image (DIB) and of the JPEG stream.
enum IJL_COLOR : int32_t {
    IJL_RGB = 1,    // red, green, blue
    IJL_BGR = 2,    // blue, green, red
    IJL_YCBCR = 3,  // JPEG side only
    IJL_G = 4,      // grey, one channel
    IJL_OTHER = 255,
};

// Chroma subsampling of a written colour JPEG.
enum IJL_JPGSUBSAMPLING : int32_t {
    IJL_NONE = 0,  // 4:4:4
    IJL_411 = 1,   // 4:2:0 (chroma halved both ways)
    IJL_422 = 2,   // 4:2:2 (chroma halved horizontally)
};

// Results.
enum IJLERR : int32_t {
    IJL_OK = 0,
    IJL_EXCEPTION_DETECTED = -1,        // an unexpected failure inside the codec
    IJL_MEMORY_ERROR = -5,              // the codec's working memory cannot be had
    IJL_INVALID_JPEG_PROPERTIES = -8,   // the record is null, not initialised, or its fields do not fit
    IJL_INVALID_FILENAME = -10,         // the file cannot be opened
    IJL_ERR_DATA = -13,                 // the stream is not a JPEG the codec can decode
    IJL_BUFFER_TOO_SMALL = -28,         // the output buffer cannot hold the encoded image
};

// One Huffman table as the JPEG standard lists it: 16 counts of codes per
// length (1..16) and the symbols in code order.
struct IJL_HUFFTABLE {
    const uint8_t* bits;  // 16 counts
    const uint8_t* vals;  // as many symbols as the counts add up to
};

// The properties record. ijlInit fills the defaults (3 channels BGR image,
// YCbCr JPEG with 4:2:0 subsampling, quality 75, 96 dpi, no external tables).
struct JPEG_CORE_PROPERTIES {
    // The image side: pixel rows top-down, DIBChannels bytes per pixel,
    // DIBPadBytes bytes after each row.
    uint8_t* DIBBytes;
    int32_t DIBWidth;
    int32_t DIBHeight;
    int32_t DIBPadBytes;
    int32_t DIBChannels;  // 1 or 3
    int32_t DIBColor;     // IJL_RGB, IJL_BGR or IJL_G

    // The JPEG side. A read of the whole image may take a smaller DIBWidth
    // and DIBHeight than the JPEG's: it yields the top-left part.
    const char* JPGFile;
    uint8_t* JPGBytes;
    uint32_t JPGSizeBytes;
    int32_t JPGWidth;
    int32_t JPGHeight;
    int32_t JPGChannels;     // 1 or 3
    int32_t JPGColor;        // IJL_G or IJL_YCBCR
    int32_t JPGSubsampling;  // IJL_JPGSUBSAMPLING, written colour JPEGs only

    // JFIF density: unit 0 none (aspect ratio), 1 dots per inch, 2 per cm.
    int32_t jfif_app0_units;
    int32_t jfif_app0_Xdensity;
    int32_t jfif_app0_Ydensity;

    int32_t jquality;  // 1..100, used unless external quantisation tables are given

    // External quantisation tables (zigzag order): the luminance table for
    // the first component, the chrominance table for the others.
    int32_t use_external_qtables;
    uint8_t quantLuminance[64];
    uint8_t quantChrominance[64];

    // External Huffman tables: DC and AC of the luminance, then DC and AC of
    // the chrominance. Tables with a null bits or vals keep the standard one.
    int32_t use_external_htables;
    IJL_HUFFTABLE rawhufftables[4];

    // Written JPEGs: restart interval in MCUs (0 none), and no JFIF APP0
    // segment when omit_jfif_app0 is nonzero (the stream goes SOI, tables).
    int32_t jrestart_interval;
    int32_t omit_jfif_app0;

    uint32_t initialised;  // set by ijlInit, cleared by ijlFree
};

// Fills the record's defaults. IJL_INVALID_JPEG_PROPERTIES for null.
PLAT_API int32_t ijlInit(JPEG_CORE_PROPERTIES* props);
// Ends the use of the record. IJL_INVALID_JPEG_PROPERTIES for null.
PLAT_API int32_t ijlFree(JPEG_CORE_PROPERTIES* props);
// Reads the parameters or the whole image (see IJLIOTYPE).
PLAT_API int32_t ijlRead(JPEG_CORE_PROPERTIES* props, IJLIOTYPE iotype);
// Encodes the whole image to a file or memory buffer.
PLAT_API int32_t ijlWrite(JPEG_CORE_PROPERTIES* props, IJLIOTYPE iotype);

}  // namespace plat
