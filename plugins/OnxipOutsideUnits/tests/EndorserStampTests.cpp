// The endorser's counter text and its stamp.
#include "plugins/OnxipOutsideUnits/EndorserStamp.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

TEST(EndorserStamp, CounterIsFilledIn) {
    struct Case {
        const char* text;
        int64_t counter;
        const char* expanded;
    };
    const Case cases[] = {
        {"No %05ud", 42, "No 00042"},
        {"%03ud", 1234, "234"},               // kept within its digits
        {"%03ud", -1, "999"},                 // counting down past 0
        {"A%08udB", 7, "A00000007B"},
        {"%04ud and %03ud", 5, "%04ud and 005"},  // the shortest specifier is looked for first
        {"no counter", 9, "no counter"},
        {"%02ud", 9, "%02ud"},                // two digits are no specifier
    };
    for (const Case& c : cases) EXPECT_EQ(outside_units::ExpandCounter(c.text, c.counter), c.expanded) << c.text;
}

// The text renders to ink of about the asked height, wider for longer
// text; stamped onto grey, colour and 1-bit images it darkens exactly the
// mask's place, clipped at the image's edges.
TEST(EndorserStamp, TextIsStampedWhereAsked) {
    outside_units::TextMask mask, longer;
    ASSERT_TRUE(outside_units::RenderText("AB 12", 30, &mask));
    ASSERT_TRUE(outside_units::RenderText("AB 1234", 30, &longer));
    EXPECT_GE(mask.height, 28u);
    EXPECT_LE(mask.height, 40u);
    EXPECT_GT(longer.width, mask.width);
    size_t ink = 0;
    for (uint8_t c : mask.coverage) ink += c >= 128;
    EXPECT_GT(ink, 100u);

    for (const int bits : {1, 8, 24}) {
        SCOPED_TRACE(bits);
        const uint32_t w = 120, h = 60;
        const size_t stride = (w * bits + 7) / 8 + 1;
        std::vector<uint8_t> image(stride * h, 0xFF);
        outside_units::StampText(mask, image.data(), stride, w, h, bits, 100, 20);  // cut at the right edge
        auto dark = [&](uint32_t x, uint32_t y) {
            const uint8_t* row = image.data() + y * stride;
            if (bits == 1) return !((row[x / 8] >> (7 - x % 8)) & 1);
            return row[x * (bits / 8)] < 128;
        };
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) {
                const bool inside = x >= 100 && y >= 20 && y < 20 + mask.height && x - 100 < mask.width;
                const uint8_t c = inside ? mask.coverage[(y - 20) * mask.width + (x - 100)] : 0;
                if (c == 0) {
                    ASSERT_FALSE(dark(x, y)) << x << "," << y;
                } else if (c >= 192) {
                    ASSERT_TRUE(dark(x, y)) << x << "," << y;
                }
            }
        EXPECT_EQ(image[stride - 1], 0xFF) << "padding untouched";
    }
}

// Text in tests is drawn in the faces of fonts-dejavu-core alone, whatever
// else the machine has installed (fonts-dejavu-extra puts its faces in the
// same system folder), and the endorser's family is among them.
TEST(EndorserStamp, TestsSeeOnlyTheSetUpsFaces) {
    const std::set<std::string> core = {"DejaVuSans.ttf",      "DejaVuSans-Bold.ttf",     "DejaVuSansMono.ttf",
                                        "DejaVuSansMono-Bold.ttf", "DejaVuSerif.ttf",    "DejaVuSerif-Bold.ttf"};
    FcConfig* config = FcInitLoadConfigAndFonts();
    ASSERT_NE(config, nullptr);
    std::set<std::string> seen;
    bool endorserFamily = false;
    if (FcFontSet* fonts = FcConfigGetFonts(config, FcSetSystem)) {
        for (int i = 0; i < fonts->nfont; ++i) {
            FcChar8* file = nullptr;
            if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) == FcResultMatch && file)
                seen.insert(std::filesystem::path(reinterpret_cast<const char*>(file)).filename().string());
            FcChar8* family = nullptr;
            if (FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch && family &&
                std::string(reinterpret_cast<const char*>(family)) == outside_units::kEndorserFont)
                endorserFamily = true;
        }
    }
    FcConfigDestroy(config);
    EXPECT_EQ(seen, core);
    EXPECT_TRUE(endorserFamily);
}

}  // namespace
