// The imprinter of a source opened on the simulated scanner through the real
// scanctl: endorser records checked, converted into the capabilities and back
// (both record layouts), the counter mirrors, the digital endorser that
// follows a synchronised imprinter, and the error-message mode.
#include "source/tests/RealStackSource.h"

#include <string>
#include <vector>

namespace {

using realstack::RealStackSource;

// The fields of an endorser record this source reads and writes.
struct Fields {
    uint16_t enable = 1, frontSide = 0;
    uint32_t count = 0;
    uint8_t descr = 0, ctstep = 1;
    double upperLeftY = 0.0;
    uint8_t font = 0, dirs = 1;
    std::string text{};
};

// Offsets of those fields in the 16-bit (DAT_EXT_ENDORSER) and 32-bit records.
struct Layout {
    TW_UINT16 dat;
    size_t size, count, countBytes, descr, ctstep, y, font, dirs, strlen, strs;
};
constexpr Layout k16{DAT_EXT_ENDORSER, 104, 4, 2, 8, 9, 14, 18, 21, 22, 23};
constexpr Layout k32{DAT_EXT_ENDORSER32, 110, 4, 4, 10, 11, 19, 23, 27, 28, 29};

std::vector<uint8_t> Record(const Layout& l, const Fields& f) {
    std::vector<uint8_t> r(l.size, 0);
    std::memcpy(&r[0], &f.enable, 2);
    std::memcpy(&r[2], &f.frontSide, 2);
    std::memcpy(&r[l.count], &f.count, l.countBytes);
    r[l.descr] = f.descr;
    r[l.ctstep] = f.ctstep;
    const auto fix = static_cast<int32_t>(f.upperLeftY * 65536.0 + 0.5);
    const TW_FIX32 y{static_cast<TW_INT16>(fix >> 16), static_cast<TW_UINT16>(fix & 0xFFFF)};
    std::memcpy(&r[l.y], &y, 4);
    r[l.font] = f.font;
    r[l.dirs] = f.dirs;
    r[l.strlen] = static_cast<uint8_t>(f.text.size());
    std::memcpy(&r[l.strs], f.text.data(), std::min<size_t>(f.text.size(), 80));
    return r;
}

Fields Parse(const Layout& l, const std::vector<uint8_t>& r) {
    Fields f;
    std::memcpy(&f.enable, &r[0], 2);
    std::memcpy(&f.frontSide, &r[2], 2);
    f.count = 0;
    std::memcpy(&f.count, &r[l.count], l.countBytes);
    f.descr = r[l.descr];
    f.ctstep = r[l.ctstep];
    TW_FIX32 y{};
    std::memcpy(&y, &r[l.y], 4);
    f.upperLeftY = y.Whole + y.Frac / 65536.0;
    f.font = r[l.font];
    f.dirs = r[l.dirs];
    f.text.assign(reinterpret_cast<const char*>(&r[l.strs]), r[l.strlen]);
    return f;
}

class EndorserRules : public RealStackSource {};

TEST_F(EndorserRules, RecordsAreCheckedBeforeTheyAreApplied) {
    const struct {
        const char* what;
        const Layout* layout;
        Fields fields;
        TW_UINT16 rc;
    } cases[] = {
        {"largest counter", &k32, {1, 0, 99999999}, TWRC_SUCCESS},
        {"counter beyond eight digits", &k32, {1, 0, 100000000}, TWRC_FAILURE},
        {"enable 3", &k16, {3}, TWRC_FAILURE},
        {"descending flag 2", &k16, {1, 0, 0, 2}, TWRC_FAILURE},
        {"step 3", &k16, {1, 0, 0, 0, 3}, TWRC_FAILURE},
        {"font 0x11", &k16, {1, 0, 0, 0, 1, 0.0, 0x11}, TWRC_FAILURE},
        {"font 0x81", &k16, {1, 0, 0, 0, 1, 0.0, 0x81}, TWRC_SUCCESS},
        {"direction 2", &k16, {1, 0, 0, 0, 1, 0.0, 0, 2}, TWRC_FAILURE},
        {"direction 3", &k16, {1, 0, 0, 0, 1, 0.0, 0, 3}, TWRC_SUCCESS},
        {"81 characters", &k16, {1, 0, 0, 0, 1, 0.0, 0, 1, std::string(81, 'A')}, TWRC_FAILURE},
        {"offset beyond the page", &k16, {1, 0, 0, 0, 1, 500.0}, TWRC_FAILURE},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> r = Record(*c.layout, c.fields);
        if (c.fields.text.size() > 80) r[c.layout->strlen] = static_cast<uint8_t>(c.fields.text.size());
        CTWAINDS_Vondra::setConditionCode(TWCC_SUCCESS);
        EXPECT_EQ(ds->EndorserDatErrChk(c.layout->dat, r.data()), c.rc) << c.what;
        if (c.rc == TWRC_FAILURE) {
            EXPECT_EQ(CTWAINDS_Vondra::getConditionCode(), TWCC_BADVALUE) << c.what;
        }
    }
}

TEST_F(EndorserRules, RecordToCapabilitiesAndBack) {
    const struct {
        const char* what;
        const Layout* layout;
        Fields in;
        int64_t font, bold, direction, step;
    } cases[] = {
        {"16-bit, bold 1, descending", &k16, {1, 0, 1234, 1, 2, 0.5, 0x81, 3, "No.%06ud"}, 1, 1, 1, -2},
        {"32-bit, bold 2", &k32, {1, 0, 9876543, 0, 1, 1.25, 0x10, 1, "%Y/%m/%d"}, 0, 2, 0, 1},
        {"32-bit, imprinter off", &k32, {0, 0, 7, 0, 0, 0.0, 0x00, 1, ""}, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        Open();
        std::vector<uint8_t> r = Record(*c.layout, c.in);
        ASSERT_EQ(ds->EndorserDatErrChk(c.layout->dat, r.data()), TWRC_SUCCESS) << c.what;
        ASSERT_EQ(ds->EndorserDatToCaps(c.layout->dat, r.data()), TWRC_SUCCESS) << c.what;
        EXPECT_EQ(Now(CAP_PRINTERENABLED), c.in.enable ? 1 : 0) << c.what;
        EXPECT_EQ(Now(CAP_ENDORSER), c.in.count) << c.what;
        EXPECT_EQ(static_cast<int16_t>(Now(ICAP_EXT_ENDORSERCOUNTERSTEP)), c.step) << c.what;
        EXPECT_EQ(Now(ICAP_EXT_ENDORSEFONT), c.font) << c.what;
        EXPECT_EQ(Now(ICAP_EXT_ENDORSEBOLDFONT), c.bold) << c.what;
        EXPECT_EQ(Now(ICAP_EXT_ENDORSEDIRECT), c.direction) << c.what;
        EXPECT_EQ(NowText(CAP_PRINTERSTRING), c.in.text) << c.what;
        EXPECT_NEAR(NowFloat(CAP_PRINTERVERTICALOFFSET), c.in.upperLeftY * 1200.0, 0.5) << c.what << " (inches)";

        std::vector<uint8_t> back(c.layout->size, 0xEE);
        ASSERT_EQ(ds->EndorserCapsToDat(c.layout->dat, back.data()), TWRC_SUCCESS) << c.what;
        const Fields out = Parse(*c.layout, back);
        EXPECT_EQ(out.enable != 0, c.in.enable != 0) << c.what;
        EXPECT_EQ(out.count, c.in.count) << c.what;
        EXPECT_EQ(out.descr, c.in.ctstep ? c.in.descr : 0) << c.what;
        EXPECT_EQ(out.ctstep, c.in.ctstep) << c.what;
        EXPECT_NEAR(out.upperLeftY, c.in.upperLeftY, 1e-3) << c.what;
        EXPECT_EQ(out.font, c.in.font) << c.what;
        EXPECT_EQ(out.dirs, c.in.dirs) << c.what;
        EXPECT_EQ(out.text, c.in.text) << c.what;
        EXPECT_EQ(back[k16.strs + out.text.size() + (c.layout == &k32 ? 6 : 0)], 0) << c.what << ": Strs unterminated";
    }
}

TEST_F(EndorserRules, EnableSelectsTheImprinterPosition) {
    auto* printer = static_cast<CTWAINContainerInt*>(Container(CAP_PRINTER));
    ASSERT_NE(printer, nullptr);
    const auto offers = [&](TW_UINT32 v) { return printer->FindIntItem(v) >= 0; };
    ASSERT_TRUE(offers(TWPR_IMPRINTERTOPBEFORE) || offers(TWPR_IMPRINTERBOTTOMAFTER)) << "fixture: no imprinter position";
    const struct {
        uint16_t enable;
        int64_t printer;
    } cases[] = {
        {1, offers(TWPR_IMPRINTERTOPAFTER) ? TWPR_IMPRINTERTOPAFTER : TWPR_IMPRINTERBOTTOMAFTER},
        {2, offers(TWPR_IMPRINTERBOTTOMAFTER) ? TWPR_IMPRINTERBOTTOMAFTER : TWPR_IMPRINTERTOPBEFORE},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> r = Record(k16, Fields{c.enable});
        ASSERT_EQ(ds->EndorserDatToCaps(DAT_EXT_ENDORSER, r.data()), TWRC_SUCCESS) << c.enable;
        EXPECT_EQ(Now(CAP_PRINTER), c.printer) << c.enable;
        EXPECT_EQ(Now(CAP_PRINTERENABLED), 1) << c.enable;
    }
    // Any other Enable turns the imprinter off and leaves its position.
    const int64_t position = Now(CAP_PRINTER);
    std::vector<uint8_t> off = Record(k16, Fields{0});
    ASSERT_EQ(ds->EndorserDatToCaps(DAT_EXT_ENDORSER, off.data()), TWRC_SUCCESS);
    EXPECT_EQ(Now(CAP_PRINTERENABLED), 0);
    EXPECT_EQ(Now(CAP_PRINTER), position);
}

TEST_F(EndorserRules, LongTemplateIsReportedCutToEightyCharacters) {
    const std::string ninety(90, 'x');
    PutText(CAP_PRINTERSTRING, ninety);
    std::vector<uint8_t> back(k16.size, 0);
    ASSERT_EQ(ds->EndorserCapsToDat(DAT_EXT_ENDORSER, back.data()), TWRC_SUCCESS);
    EXPECT_EQ(back[k16.strlen], 80);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&back[k16.strs])), ninety.substr(0, 80));
}

TEST_F(EndorserRules, SynchronisedDigitalEndorserFollowsTheRecord) {
    Put(ICAP_EXT_ENDORSERSYNCHRONIZATION, 1);
    PutText(ICAP_EXT_DIGITALENDORSERSTRING, "before");
    const Fields in{1, 0, 4321, 1, 1, 0.0, 0, 1, "ID%05ud"};
    std::vector<uint8_t> r = Record(k16, in);
    ASSERT_EQ(ds->EndorserDatToCaps(DAT_EXT_ENDORSER, r.data()), TWRC_SUCCESS);
    EXPECT_EQ(Now(ICAP_EXT_DIGITALENDORSER), 4321);
    EXPECT_EQ(static_cast<int16_t>(Now(ICAP_EXT_DIGITALENDORSERCOUNTERSTEP)), -1);
    EXPECT_EQ(NowText(ICAP_EXT_DIGITALENDORSERSTRING), "ID%05ud");

    // Without synchronisation the digital endorser keeps its own values.
    Open();
    Put(ICAP_EXT_ENDORSERSYNCHRONIZATION, 0);
    PutText(ICAP_EXT_DIGITALENDORSERSTRING, "own");
    ASSERT_EQ(ds->EndorserDatToCaps(DAT_EXT_ENDORSER, r.data()), TWRC_SUCCESS);
    EXPECT_EQ(NowText(ICAP_EXT_DIGITALENDORSERSTRING), "own");
}

// ---- counters and the synchronised digital endorser ----

TEST_F(EndorserRules, CountersAreMirroredAndFollowedWhenSynchronised) {
    const struct {
        const char* what;
        uint32_t sync;
        int64_t digitalAfter;
    } cases[] = {{"synchronisation off", 0, 5}, {"synchronisation on", 1, 100}};
    for (const auto& c : cases) {
        Open();
        Put(CAP_PRINTERENABLED, 1);
        Put(ICAP_EXT_ENDORSERSYNCHRONIZATION, c.sync);
        Put(ICAP_EXT_DIGITALENDORSER, 5);
        Set(CAP_ENDORSER, TWTY_UINT32, 100);
        EXPECT_EQ(Now(CAP_ENDORSER), 100) << c.what;
        EXPECT_EQ(Now(INTERNAL_CAP_ENDORSER), 100) << c.what;
        EXPECT_EQ(Now(ICAP_EXT_DIGITALENDORSER), c.digitalAfter) << c.what;
        // The digital counter never moves the imprinter's.
        ASSERT_EQ(Set(ICAP_EXT_DIGITALENDORSER, Container(ICAP_EXT_DIGITALENDORSER)->GetItemType(), 77), TWRC_SUCCESS)
            << c.what << " cc " << Status();
        EXPECT_EQ(Now(INTERNAL_CAP_DIGITALENDORSER), 77) << c.what;
        EXPECT_EQ(Now(CAP_ENDORSER), 100) << c.what;
        EXPECT_EQ(Now(INTERNAL_CAP_ENDORSER), 100) << c.what;
    }
}

TEST_F(EndorserRules, TurningSynchronisationOnCopiesTheImprinter) {
    Put(CAP_PRINTERENABLED, 1);
    PutText(CAP_PRINTERSTRING, "P%04ud");
    Put(CAP_ENDORSER, 42);
    Put(INTERNAL_CAP_ENDORSER, 43);
    Put(ICAP_EXT_ENDORSERCOUNTERSTEP, 2);
    ASSERT_EQ(Set(ICAP_EXT_ENDORSERSYNCHRONIZATION, TWTY_BOOL, 1), TWRC_SUCCESS) << Status();
    EXPECT_EQ(NowText(ICAP_EXT_DIGITALENDORSERSTRING), "P%04ud");
    EXPECT_EQ(Now(ICAP_EXT_DIGITALENDORSER), 42);
    EXPECT_EQ(Now(INTERNAL_CAP_DIGITALENDORSER), 43);
    EXPECT_EQ(Now(ICAP_EXT_DIGITALENDORSERCOUNTERSTEP), 2);
}

TEST_F(EndorserRules, EnableTakesTheCountersIntoTheirMirrors) {
    Put(CAP_ENDORSER, 314);
    Put(ICAP_EXT_DIGITALENDORSER, 27);
    ASSERT_EQ(ds->adjustInternalEndorser(), TWRC_SUCCESS);
    EXPECT_EQ(Now(INTERNAL_CAP_ENDORSER), 314);
    EXPECT_EQ(Now(INTERNAL_CAP_DIGITALENDORSER), 27);
}

TEST_F(EndorserRules, ErrorMessageModeReachesScanctlAndIsRemembered) {
    ASSERT_FALSE(ds->isErrorMsgModeExplicit());
    TW_UINT16 type = Container(CAP_EXT_OUTERRORMSG)->GetItemType();
    const int before = ds->getErrorMsgMode();
    const uint32_t other = before == 1 ? 0 : 1;
    ASSERT_EQ(Set(CAP_EXT_OUTERRORMSG, type, other), TWRC_SUCCESS) << Status();
    EXPECT_TRUE(ds->isErrorMsgModeExplicit());
    EXPECT_EQ(ds->getErrorMsgMode(), static_cast<int>(other));
    uint32_t atScanctl = 99;
    ASSERT_TRUE(ds->getBridge()->GetCurrentCap(CAP_EXT_OUTERRORMSG, TWTY_UINT16, &atScanctl));
    EXPECT_EQ(atScanctl & 0xFFFF, other);
}

}  // namespace
