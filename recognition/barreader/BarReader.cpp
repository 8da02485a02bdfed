// The engine's exports: the request checks, the search area, and the
// answers of BAR_recog and BAR_recogEx.
#include "recognition/barreader/BarReader.h"

#include "recognition/barreader/EngineFailure.h"
#include "recognition/barreader/LinearReader.h"
#include "recognition/barreader/PatchCodeReader.h"

#include <algorithm>
#include <cstring>

#define BARREADER_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using namespace barreader;

constexpr int32_t kMinResolution = 50;

// The request's image and the bounding box of its search area, clipped to
// the image. False when the image is not one the engine reads.
bool ViewOf(const BAR_RECOG_PARAM& in, MonoView* view) {
    if (!in.image || in.bitsPerPixel != 1 || in.width < 1 || in.height < 1 || in.bytesPerLine * 8 < in.width)
        return false;
    int32_t left = in.area[0].x, right = in.area[0].x, top = in.area[0].y, bottom = in.area[0].y;
    for (const BAR_POINT& p : in.area) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    *view = {static_cast<const uint8_t*>(in.image), in.bytesPerLine, in.width, in.height, in.resX,
             std::max(left, 0), std::max(top, 0), std::min(right, in.width - 1), std::min(bottom, in.height - 1)};
    return view->left <= view->right && view->top <= view->bottom;
}

// The text of a patch code: its code number, so "5" for the patch T.
char PatchCodeText(char code) { return code == 'T' ? '5' : code; }

PatchDirection PatchDirectionOf(uint32_t options) {
    if (options & BAR_DIR_90) return PatchDirection::Turned90;
    if (options & BAR_DIR_180) return PatchDirection::Turned180;
    if (options & BAR_DIR_270) return PatchDirection::Turned270;
    return PatchDirection::Upright;
}

// NW7 check characters asked for: NW7 codes are read and their modulus-16
// check verified (the check value beside it names no other method here).
LinearSearch LinearSearchOf(const BAR_RECOG_PARAM& in, int32_t maxCodes) {
    uint32_t directions = in.options & BAR_DIR_ALL;
    if (!directions) directions = BAR_DIR_UPRIGHT;
    return {in.type & 0x7F, in.flags, directions, maxCodes, (in.type & BAR_NW7_CHECK_ON) != 0};
}

std::vector<LinearCode> ReadLinear(const MonoView& view, const LinearSearch& search) {
    if (search.symbologies == 0) return {};
    return ReadLinearCodes(view, search);
}

void CopyText(char (&dst)[1024], const std::string& text) {
    const size_t n = std::min(text.size(), sizeof dst - 1);
    std::memcpy(dst, text.data(), n);
    dst[n] = '\0';
}

// Common checks: 0 when the request can be searched.
uint32_t Check(const BAR_RECOG_PARAM* in, const void* out, MonoView* view) {
    if (!in || !out || in->resX < kMinResolution) return BAR_RC_BAD_ARG;
    if (!ViewOf(*in, view)) return BAR_RC_BAD_IMAGE;
    if (in->type != BAR_TYPE_PATCHCODE && !((in->type & BAR_TYPE_1D) && (in->type & 0x7F))) return BAR_RC_BAD_TYPE;
    return BAR_RC_OK;
}

}  // namespace

// Reads at most one code: a patch code for type 30, else a one-dimensional
// code of the symbologies asked. See BarReader.h for the return codes.
BARREADER_EXPORT uint32_t BAR_recog(const BAR_RECOG_PARAM* in, BAR_RECOG_RESULT* out) {
    MonoView view{};
    const uint32_t rc = Check(in, out, &view);
    if (rc != BAR_RC_OK) return rc;
    std::memset(out, 0, sizeof *out);
    out->status = BAR_STATUS_NONE;
    try {
        if (in->type == BAR_TYPE_PATCHCODE) {
            const PatchCodeHit hit = ReadPatchCode(view, PatchDirectionOf(in->options));
            if (!hit.code) return BAR_RC_OK;
            out->text[0] = PatchCodeText(hit.code);
            out->x0 = hit.left, out->y0 = hit.top, out->x1 = hit.right, out->y1 = hit.bottom;
            out->status = BAR_STATUS_READ;
            return BAR_RC_OK;
        }
        const std::vector<LinearCode> codes = ReadLinear(view, LinearSearchOf(*in, 1));
        if (codes.empty()) return BAR_RC_OK;
        const LinearCode& c = codes.front();
        CopyText(out->text, c.text);
        out->x0 = out->x1 = c.corners[0].x;
        out->y0 = out->y1 = c.corners[0].y;
        for (const BAR_POINT& p : c.corners) {
            out->x0 = std::min(out->x0, p.x), out->x1 = std::max(out->x1, p.x);
            out->y0 = std::min(out->y0, p.y), out->y1 = std::max(out->y1, p.y);
        }
        out->status = BAR_STATUS_READ;
        return BAR_RC_OK;
    } catch (...) {
        return StatusOfCurrentFailure();
    }
}

// Reads up to maxDetect one-dimensional codes (or one patch code for type
// 30) into out: i32 count, then one BAR_RECOG_RESULT_EX per code.
BARREADER_EXPORT uint32_t BAR_recogEx(const BAR_RECOG_PARAM* in, void* out) {
    MonoView view{};
    const uint32_t rc = Check(in, out, &view);
    if (rc != BAR_RC_OK) return rc;
    auto* bytes = static_cast<unsigned char*>(out);
    const int32_t room = in->maxDetect;
    std::memset(bytes, 0, 4 + sizeof(BAR_RECOG_RESULT_EX) * static_cast<size_t>(room));
    if (room < 1) return BAR_RC_OK;
    auto* entries = reinterpret_cast<BAR_RECOG_RESULT_EX*>(bytes + 4);
    int32_t count = 0;
    try {
        if (in->type == BAR_TYPE_PATCHCODE) {
            const PatchCodeHit hit = ReadPatchCode(view, PatchDirectionOf(in->options));
            if (hit.code) {
                entries[0].text[0] = PatchCodeText(hit.code);
                entries[0].corners[0] = {hit.left, hit.top};
                entries[0].corners[1] = {hit.right, hit.top};
                entries[0].corners[2] = {hit.right, hit.bottom};
                entries[0].corners[3] = {hit.left, hit.bottom};
                count = 1;
            }
        } else {
            for (const LinearCode& c : ReadLinear(view, LinearSearchOf(*in, room))) {
                BAR_RECOG_RESULT_EX& e = entries[count++];
                CopyText(e.text, c.text);
                std::memcpy(e.corners, c.corners, sizeof e.corners);
                e.kind = c.symbology << 16 | c.direction << 8;
            }
        }
    } catch (...) {
        return StatusOfCurrentFailure();
    }
    std::memcpy(bytes, &count, sizeof count);
    return BAR_RC_OK;
}
