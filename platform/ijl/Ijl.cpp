// The JPEG library layer over libjpeg-turbo. libjpeg reports failures by
// calling its error handler, which here jumps back to the call with
// longjmp; the code between setjmp and a possible jump therefore holds only
// plain data (no objects with destructors), and every working buffer comes
// from libjpeg's own pools, freed with the codec object.
#include "platform/ijl/Ijl.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jerror.h>
#include <jpeglib.h>

namespace plat {
namespace {

// Drives libjpeg-turbo through one caller-owned properties record. ijlInit fills the record and
// stamps it with this mark; ijlRead and ijlWrite refuse a record without it, then turn the request
// code into two flags for Decode or one for Encode. Both check the image side through DibSpace,
// set up an ErrorState, run the codec one scanline at a time and turn a failure into the result
// held in that state. The pixel buffer, JPEG buffer and file name stay the caller's; a file opened
// here is closed before the call returns.
constexpr uint32_t kInitialisedMark = 0x494A4C31;  // "IJL1"

// libjpeg's error manager with the jump back and the result to report.
struct ErrorState {
    // Must stay the first member: OnError receives a pointer to this field and casts it back to
    // the whole ErrorState.
    jpeg_error_mgr mgr;
    jmp_buf jump;
    int32_t result;  // what a jump reports unless it is out of memory
};

// libjpeg requires that error_exit does not return, so this ends in the jump. The result was
// chosen beforehand by SetUpErrors; running out of memory is the one case that replaces it here.
[[noreturn]] void OnError(j_common_ptr cinfo) {
    auto* state = reinterpret_cast<ErrorState*>(cinfo->err);
    if (cinfo->err->msg_code == JERR_OUT_OF_MEMORY) state->result = IJL_MEMORY_ERROR;
    longjmp(state->jump, 1);
}

// Libraries write nothing to stdout or stderr: warnings are dropped.
void OnMessage(j_common_ptr) {}

// jpeg_std_error fills in every handler, so the two replacements must come after it; in the other
// order the library's default error_exit would be back, and that ends the process. The failure
// value is the caller's general answer: Decode passes IJL_ERR_DATA, Encode
// IJL_INVALID_JPEG_PROPERTIES.
void SetUpErrors(ErrorState& state, int32_t failure) {
    jpeg_std_error(&state.mgr);
    state.mgr.error_exit = OnError;
    state.mgr.output_message = OnMessage;
    state.result = failure;
}

// A memory destination of fixed capacity: running out of room is a failure
// (IJL_BUFFER_TOO_SMALL), not a reason to grow the buffer.
struct FixedDestination {
    // First member for the same reason as in ErrorState: the callbacks get this address through
    // cinfo->dest and cast it back.
    jpeg_destination_mgr mgr;
    uint8_t* buffer;
    size_t capacity;
    ErrorState* errors;
};

// Called by libjpeg from jpeg_start_compress, so buffer and capacity must be set by then.
// free_in_buffer counts down from the capacity as bytes are written, which is how Encode finds the
// length afterwards.
void DestInit(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<FixedDestination*>(cinfo->dest);
    dest->mgr.next_output_byte = dest->buffer;
    dest->mgr.free_in_buffer = dest->capacity;
}

// Has the return type of libjpeg's callback but never returns. The result is set before the jump
// because the cleanup branch in Encode returns whatever it finds there.
boolean DestFull(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<FixedDestination*>(cinfo->dest);
    dest->errors->result = IJL_BUFFER_TOO_SMALL;
    longjmp(dest->errors->jump, 1);
}

// Nothing is left to flush, as libjpeg writes straight into the caller's buffer, but the callback
// must exist because jpeg_finish_compress calls it.
void DestTerm(j_compress_ptr) {}

// Natural (row-major) position of each zigzag index.
constexpr uint8_t kZigzagToNatural[64] = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

void AddQuantTable(j_compress_ptr cinfo, int slot, const uint8_t* zigzag) {
    unsigned int natural[64];
    // jpeg_add_quant_table expects row-major order, so entry 2 of the zigzag list goes to position
    // 8, the start of the second row. A zero becomes 1 because coefficients are divided by these
    // entries.
    for (int k = 0; k < 64; ++k) natural[kZigzagToNatural[k]] = zigzag[k] ? zigzag[k] : 1;
    jpeg_add_quant_table(cinfo, slot, natural, 100, TRUE);  // scale 100: the entries as given
}

// Replaces a standard Huffman table's contents; false when the counts
// name more than 256 symbols.
bool SetHuffTable(JHUFF_TBL* table, const IJL_HUFFTABLE& given) {
    if (!table || !given.bits || !given.vals) return true;
    int count = 0;
    for (int i = 0; i < 16; ++i) count += given.bits[i];
    // Checked before the copy: sixteen byte counts can add up to 4080, while huffval has room for
    // 256 symbols.
    if (count > 256) return false;
    // libjpeg indexes the counts by code length, 1 to 16, so entry 0 is unused and the caller's
    // first count goes to entry 1.
    table->bits[0] = 0;
    std::memcpy(table->bits + 1, given.bits, 16);
    std::memset(table->huffval, 0, sizeof(table->huffval));
    std::memcpy(table->huffval, given.vals, static_cast<size_t>(count));
    table->sent_table = FALSE;
    return true;
}

bool IsReady(const JPEG_CORE_PROPERTIES* props) { return props && props->initialised == kInitialisedMark; }

IJL_COLOR ColorOf(J_COLOR_SPACE space) {
    switch (space) {
    case JCS_GRAYSCALE: return IJL_G;
    case JCS_YCbCr: return IJL_YCBCR;
    case JCS_RGB: return IJL_RGB;
    default: return IJL_OTHER;
    }
}

// The decoder's output colour space for the image side, or JCS_UNKNOWN when
// DIBColor and DIBChannels do not match.
J_COLOR_SPACE DibSpace(const JPEG_CORE_PROPERTIES& p) {
    // Colour and channel count must agree: IJL_BGR with one channel falls through to JCS_UNKNOWN,
    // as does IJL_YCBCR with any count. JCS_EXT_BGR is a libjpeg-turbo extension that makes the
    // codec itself handle the swapped byte order.
    if (p.DIBColor == IJL_G && p.DIBChannels == 1) return JCS_GRAYSCALE;
    if (p.DIBColor == IJL_RGB && p.DIBChannels == 3) return JCS_RGB;
    if (p.DIBColor == IJL_BGR && p.DIBChannels == 3) return JCS_EXT_BGR;
    return JCS_UNKNOWN;
}

int32_t Decode(JPEG_CORE_PROPERTIES* p, bool fromFile, bool wholeImage) {
    FILE* volatile file = nullptr;  // read again after a jump
    if (fromFile) {
        if (!p->JPGFile) return IJL_INVALID_FILENAME;
        file = std::fopen(p->JPGFile, "rb");
        if (!file) return IJL_INVALID_FILENAME;
    } else if (!p->JPGBytes || p->JPGSizeBytes == 0) {
        return IJL_INVALID_JPEG_PROPERTIES;
    }
    J_COLOR_SPACE outSpace = JCS_UNKNOWN;
    if (wholeImage) {
        outSpace = DibSpace(*p);
        // Done before the codec object exists, so the file is all there is to release.
        if (outSpace == JCS_UNKNOWN || !p->DIBBytes || p->DIBWidth <= 0 || p->DIBHeight <= 0 || p->DIBPadBytes < 0) {
            if (file) std::fclose(file);
            return IJL_INVALID_JPEG_PROPERTIES;
        }
    }

    jpeg_decompress_struct cinfo;
    ErrorState errors;
    SetUpErrors(errors, IJL_ERR_DATA);
    cinfo.err = &errors.mgr;
    jpeg_create_decompress(&cinfo);
    // setjmp gives 0 on the direct call and 1 when a handler jumps back, so this branch is the
    // shared cleanup for every codec failure below it.
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&cinfo);
        if (file) std::fclose(file);
        return errors.result;
    }
    if (file)
        jpeg_stdio_src(&cinfo, file);
    else
        jpeg_mem_src(&cinfo, p->JPGBytes, p->JPGSizeBytes);
    // TRUE makes a stream that holds tables but no image an error, which then arrives as
    // IJL_ERR_DATA.
    jpeg_read_header(&cinfo, TRUE);
    // The JPEG's properties are stored before any pixel work, so a whole-image read refused below
    // for its size has still reported the real width and height.
    p->JPGWidth = static_cast<int32_t>(cinfo.image_width);
    p->JPGHeight = static_cast<int32_t>(cinfo.image_height);
    p->JPGChannels = cinfo.num_components;
    p->JPGColor = ColorOf(cinfo.jpeg_color_space);
    p->jfif_app0_units = cinfo.density_unit;
    p->jfif_app0_Xdensity = cinfo.X_density;
    p->jfif_app0_Ydensity = cinfo.Y_density;

    int32_t result = IJL_OK;
    if (wholeImage) {
        // Has to sit between the two calls: jpeg_read_header sets a default output space, and
        // jpeg_start_decompress fixes the conversion and computes output_width and output_height.
        cinfo.out_color_space = outSpace;
        jpeg_start_decompress(&cinfo);
        const auto outWidth = static_cast<int32_t>(cinfo.output_width);
        if (outWidth < p->DIBWidth || static_cast<int32_t>(cinfo.output_height) < p->DIBHeight) {
            result = IJL_INVALID_JPEG_PROPERTIES;
        } else {
            const size_t dibRow = static_cast<size_t>(p->DIBWidth) * static_cast<size_t>(p->DIBChannels);
            const size_t stride = dibRow + static_cast<size_t>(p->DIBPadBytes);
            // A narrower image decodes each line through one full-width line.
            JSAMPARRAY wide = nullptr;
            // libjpeg writes full lines. With a 32-pixel JPEG and a 10-pixel RGB image, a line is
            // 96 bytes but the row takes 30, so decoding straight into it would run over the rows
            // that follow.
            if (outWidth > p->DIBWidth)
                wide = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                                  static_cast<JDIMENSION>(outWidth * p->DIBChannels), 1);
            for (int32_t y = 0; y < p->DIBHeight; ++y) {
                uint8_t* row = p->DIBBytes + static_cast<size_t>(y) * stride;
                JSAMPROW target = wide ? wide[0] : row;
                if (jpeg_read_scanlines(&cinfo, &target, 1) != 1) {
                    result = IJL_ERR_DATA;
                    break;
                }
                if (wide) std::memcpy(row, wide[0], dibRow);
            }
        }
        // A cropped read leaves scanlines unread, and jpeg_finish_decompress would report that as
        // an error; aborting accepts it.
        jpeg_abort_decompress(&cinfo);
    }
    jpeg_destroy_decompress(&cinfo);
    if (file) std::fclose(file);
    return result;
}

int32_t Encode(JPEG_CORE_PROPERTIES* p, bool toFile) {
    const volatile J_COLOR_SPACE inSpace = DibSpace(*p);
    // Runs before the file is opened, since mode "wb" empties an existing file; a record refused
    // here leaves that file as it was.
    if (inSpace == JCS_UNKNOWN || !p->DIBBytes || p->DIBWidth <= 0 || p->DIBHeight <= 0 || p->DIBPadBytes < 0 ||
        p->DIBWidth > JPEG_MAX_DIMENSION || p->DIBHeight > JPEG_MAX_DIMENSION)
        return IJL_INVALID_JPEG_PROPERTIES;
    FILE* volatile file = nullptr;  // read again after a jump
    if (toFile) {
        if (!p->JPGFile) return IJL_INVALID_FILENAME;
        file = std::fopen(p->JPGFile, "wb");
        if (!file) return IJL_INVALID_FILENAME;
    } else if (!p->JPGBytes || p->JPGSizeBytes == 0) {
        return IJL_INVALID_JPEG_PROPERTIES;
    }
    // A grey image can only make a grey JPEG.
    const bool greyJpeg = inSpace == JCS_GRAYSCALE || p->JPGColor == IJL_G || p->JPGChannels == 1;

    jpeg_compress_struct cinfo;
    ErrorState errors;
    SetUpErrors(errors, IJL_INVALID_JPEG_PROPERTIES);
    cinfo.err = &errors.mgr;
    jpeg_create_compress(&cinfo);
    FixedDestination dest;
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&cinfo);
        if (file) std::fclose(file);
        return errors.result;
    }
    if (file) {
        jpeg_stdio_dest(&cinfo, file);
    } else {
        dest.mgr.init_destination = DestInit;
        dest.mgr.empty_output_buffer = DestFull;
        dest.mgr.term_destination = DestTerm;
        dest.buffer = p->JPGBytes;
        dest.capacity = p->JPGSizeBytes;
        dest.errors = &errors;
        cinfo.dest = &dest.mgr;
    }
    cinfo.image_width = static_cast<JDIMENSION>(p->DIBWidth);
    cinfo.image_height = static_cast<JDIMENSION>(p->DIBHeight);
    cinfo.input_components = p->DIBChannels;
    cinfo.in_color_space = inSpace;
    // Needs the input colour space and resets quality, tables, sampling and density, so the
    // record's own settings all follow it. jpeg_set_colorspace in turn resets sampling factors and
    // the JFIF flag.
    jpeg_set_defaults(&cinfo);
    jpeg_set_colorspace(&cinfo, greyJpeg ? JCS_GRAYSCALE : JCS_YCbCr);
    if (!greyJpeg) {
        // Factors of 1 have to be written out for IJL_NONE, because libjpeg's YCbCr default is 2 x
        // 2. The chroma components stay at 1 x 1, so luminance at 2 x 2 means chroma halved both
        // ways.
        int h = 1, v = 1;
        if (p->JPGSubsampling == IJL_411) h = v = 2;
        if (p->JPGSubsampling == IJL_422) h = 2;
        cinfo.comp_info[0].h_samp_factor = h;
        cinfo.comp_info[0].v_samp_factor = v;
    }
    if (p->use_external_qtables) {
        AddQuantTable(&cinfo, 0, p->quantLuminance);
        if (!greyJpeg) AddQuantTable(&cinfo, 1, p->quantChrominance);
    } else {
        int quality = p->jquality;
        jpeg_set_quality(&cinfo, quality < 1 ? 1 : (quality > 100 ? 100 : quality), TRUE);
    }
    if (p->use_external_htables) {
        bool ok = SetHuffTable(cinfo.dc_huff_tbl_ptrs[0], p->rawhufftables[0]) &&
                  SetHuffTable(cinfo.ac_huff_tbl_ptrs[0], p->rawhufftables[1]) &&
                  SetHuffTable(cinfo.dc_huff_tbl_ptrs[1], p->rawhufftables[2]) &&
                  SetHuffTable(cinfo.ac_huff_tbl_ptrs[1], p->rawhufftables[3]);
        if (!ok) {
            // This failure does not come through the error handler, so it repeats the cleanup
            // itself.
            jpeg_destroy_compress(&cinfo);
            if (file) std::fclose(file);
            return IJL_INVALID_JPEG_PROPERTIES;
        }
    }
    cinfo.write_JFIF_header = p->omit_jfif_app0 != 0 ? FALSE : TRUE;
    if (p->jrestart_interval > 0) {
        // The restart interval is a 16-bit field in the stream, hence the cap.
        cinfo.restart_interval = static_cast<unsigned int>(p->jrestart_interval > 65535 ? 65535 : p->jrestart_interval);
    }
    cinfo.density_unit = static_cast<UINT8>(p->jfif_app0_units);
    cinfo.X_density = static_cast<UINT16>(p->jfif_app0_Xdensity);
    cinfo.Y_density = static_cast<UINT16>(p->jfif_app0_Ydensity);

    jpeg_start_compress(&cinfo, TRUE);
    const size_t stride =
        static_cast<size_t>(p->DIBWidth) * static_cast<size_t>(p->DIBChannels) + static_cast<size_t>(p->DIBPadBytes);
    // jpeg_write_scanlines advances next_scanline. A full memory buffer cannot stall the loop,
    // because DestFull jumps out instead of asking for a retry.
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = p->DIBBytes + static_cast<size_t>(cinfo.next_scanline) * stride;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    // Valid only after jpeg_finish_compress has written the last bytes: a capacity of 4096 with
    // 1000 left free gives 3096. With a file, dest was never filled in.
    if (!file) p->JPGSizeBytes = static_cast<uint32_t>(dest.capacity - dest.mgr.free_in_buffer);
    jpeg_destroy_compress(&cinfo);
    int32_t result = IJL_OK;
    // Buffered bytes may reach the disk only in fclose, so its failure counts as a failed write.
    if (file && std::fclose(file) != 0) result = IJL_INVALID_FILENAME;
    return result;
}

}  // namespace

int32_t ijlInit(JPEG_CORE_PROPERTIES* props) {
    if (!props) return IJL_INVALID_JPEG_PROPERTIES;
    // Wipes the whole record, so it has to run before the caller sets any field. The zeros also
    // mean null pointers, no padding, no external tables and no restart markers.
    std::memset(props, 0, sizeof(*props));
    props->DIBChannels = 3;
    props->DIBColor = IJL_BGR;
    props->JPGChannels = 3;
    props->JPGColor = IJL_YCBCR;
    props->JPGSubsampling = IJL_411;
    props->jfif_app0_units = 1;
    props->jfif_app0_Xdensity = 96;
    props->jfif_app0_Ydensity = 96;
    props->jquality = 75;
    props->initialised = kInitialisedMark;
    return IJL_OK;
}

// Releases no memory, as the record merely points at the caller's buffers; clearing the mark makes
// later reads and writes fail until ijlInit runs again.
int32_t ijlFree(JPEG_CORE_PROPERTIES* props) {
    if (!props) return IJL_INVALID_JPEG_PROPERTIES;
    props->initialised = 0;
    return IJL_OK;
}

// The two flags passed on are "from a file" and "with the pixels". Write codes end in the default
// branch and are refused.
int32_t ijlRead(JPEG_CORE_PROPERTIES* props, IJLIOTYPE iotype) {
    if (!IsReady(props)) return IJL_INVALID_JPEG_PROPERTIES;
    switch (iotype) {
    case IJL_JFILE_READPARAMS: return Decode(props, true, false);
    case IJL_JBUFF_READPARAMS: return Decode(props, false, false);
    case IJL_JFILE_READWHOLEIMAGE: return Decode(props, true, true);
    case IJL_JBUFF_READWHOLEIMAGE: return Decode(props, false, true);
    default: return IJL_INVALID_JPEG_PROPERTIES;
    }
}

int32_t ijlWrite(JPEG_CORE_PROPERTIES* props, IJLIOTYPE iotype) {
    if (!IsReady(props)) return IJL_INVALID_JPEG_PROPERTIES;
    switch (iotype) {
    case IJL_JFILE_WRITEWHOLEIMAGE: return Encode(props, true);
    case IJL_JBUFF_WRITEWHOLEIMAGE: return Encode(props, false);
    default: return IJL_INVALID_JPEG_PROPERTIES;
    }
}

}  // namespace plat
