// The imprinter and endorser capabilities: availability per model row,
// the printer list, per-printer values, strings and the counter step.
#include <gtest/gtest.h>

#include <cstring>

#include "modelsupport/tamorcap/tests/CapTestSupport.h"

namespace {

using namespace captest;

// Sends printer capability messages as an application would and compares the return code,
// condition code and answer container with the values expected for the chosen model. The tests
// pick or patch a model, then work through SetOne, SetString and Ask, while the CAP_ calls reach
// the same values from the scanctl side. Printing must be switched on before index, mode and
// suffix can be read, and CAP_PRINTER selects whose index and mode later messages reach. State
// carries over between the steps of a test, so their order matters.
class Printer : public CapsTest {
protected:
    // The layout word is a global that the list test leaves at 1; without this reset a later test
    // could get its printer on the other side.
    void TearDown() override {
        tamorcap::g_printerLayoutWord = 0;
        CapsTest::TearDown();
    }
    // ASSERT_EQ needs a void function and on failure leaves just this helper; the calling test
    // runs on.
    void EnablePrinting() { ASSERT_EQ(SetOne(CAP_PRINTERENABLED, TWTY_BOOL, 1).rc, TWRC_SUCCESS); }
    // The container holds a two-byte item type followed by the text, so the text with its
    // terminating zero must fit the size of itemType; strcpy does not check it.
    static Status SetString(TW_UINT16 capId, TW_UINT16 itemType, const char* text) {
        Cap c(capId);
        unsigned char* p = c.Block(TWON_ONEVALUE, 2 + TwainItemSize(itemType));
        Put(p, itemType);
        std::strcpy(reinterpret_cast<char*>(p + 2), text);
        c.Done();
        return Dispatch(MSG_SET, c);
    }
};

// The printer list from the printer-position bits and the layout word.
TEST_F(Printer, PrinterListFromTheModel) {
    struct Row {
        WORD bits;
        WORD layout;
        std::vector<TW_UINT32> printers;
    };
    // Bit 0x0002 gives the top printer and 0x0010 the bottom one, so 0x0012 lists both, top first.
    // For 0x0020 the layout word decides: 0 means bottom, 1 means top.
    const Row rows[] = {{0x0002, 0, {TWPR_IMPRINTERTOPBEFORE}},
                        {0x0012, 0, {TWPR_IMPRINTERTOPBEFORE, TWPR_IMPRINTERBOTTOMAFTER}},
                        {0x0010, 0, {TWPR_IMPRINTERBOTTOMAFTER}},
                        {0x0020, 0, {TWPR_IMPRINTERBOTTOMAFTER}},
                        {0x0020, 1, {TWPR_IMPRINTERTOPBEFORE}},
                        {0x0001, 1, {TWPR_IMPRINTERBOTTOMAFTER}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.bits << "/" << row.layout);
        tamorcap::g_printerLayoutWord = row.layout;
        PatchModel([&](ScannerTableEntry& m) { m.EndorserFlags = row.bits; });
        EXPECT_EQ(Ask(CAP_PRINTER, MSG_RESET).items, row.printers);
    }
    // The master rows: 0x24 front and back, 0x25 front, 0x27 back.
    UseModel(0x24);
    EXPECT_EQ(Ask(CAP_PRINTER, MSG_GET).items.size(), 2u);
    EXPECT_EQ(SetOne(CAP_PRINTER, TWTY_UINT16, TWPR_IMPRINTERBOTTOMAFTER).rc, TWRC_SUCCESS);
    const Status s = SetOne(CAP_PRINTER, TWTY_UINT16, TWPR_ENDORSERTOPBEFORE);
    EXPECT_EQ(s.rc, TWRC_FAILURE);  // a refused printer is a failure
    EXPECT_EQ(s.cc, TWCC_BADVALUE);
    UseModel(0x27);
    EXPECT_EQ(Ask(CAP_PRINTER, MSG_GET).items, std::vector<TW_UINT32>{TWPR_IMPRINTERBOTTOMAFTER});
}

// A model without imprinters refuses all six printer capabilities.
TEST_F(Printer, ModelWithoutPrinterRefusesEverything) {
    UseModel(0x26);
    for (TW_UINT16 id : {CAP_PRINTER, CAP_PRINTERENABLED, CAP_PRINTERINDEX, CAP_PRINTERMODE, CAP_PRINTERSTRING,
                         CAP_PRINTERSUFFIX}) {
        // Even MSG_QUERYSUPPORT has to fail here, rather than succeed with an empty mask.
        for (TW_UINT16 msg : {MSG_GET, MSG_SET, MSG_RESET, MSG_QUERYSUPPORT}) {
            Status s{};
            Ask(id, msg, &s);
            EXPECT_EQ(s.rc, TWRC_FAILURE) << id << "/" << msg;
            EXPECT_EQ(s.cc, TWCC_CAPUNSUPPORTED) << id << "/" << msg;
        }
    }
    EXPECT_EQ(SetOne(CAP_ENDORSER, TWTY_UINT32, 77).rc, TWRC_SUCCESS);  // the endorser stays
}

// The per-printer values need printing on and follow CAP_PRINTER.
TEST_F(Printer, PerPrinterValues) {
    Status s{};
    Ask(CAP_PRINTERINDEX, MSG_GET, &s);
    EXPECT_EQ(s.cc, TWCC_CAPSEQERROR);
    Ask(CAP_PRINTERMODE, MSG_GET, &s);
    EXPECT_EQ(s.cc, TWCC_CAPSEQERROR);
    TW_UINT32 mask = 0;
    // The support query works while printing is off, although the reads above end in a sequence
    // error. 31 is 1 + 2 + 4 + 8 + 16: get, set, get default, get current and reset.
    EXPECT_EQ(Query(CAP_PRINTERINDEX, &mask).rc, TWRC_SUCCESS);
    EXPECT_EQ(mask, 31u);

    EnablePrinting();
    int set = 0;
    CAP_CheckSetCaps(CAP_PRINTERENABLED, &set);
    EXPECT_EQ(set, 1);
    ASSERT_EQ(SetOne(CAP_PRINTER, TWTY_UINT16, TWPR_IMPRINTERTOPBEFORE).rc, TWRC_SUCCESS);
    ASSERT_EQ(SetOne(CAP_PRINTERINDEX, TWTY_UINT32, 1000).rc, TWRC_SUCCESS);
    ASSERT_EQ(SetOne(CAP_PRINTERMODE, TWTY_UINT16, TWPM_COMPOUNDSTRING).rc, TWRC_SUCCESS);
    // Switching to the bottom printer must show its own untouched 0 and single-string mode, not
    // the 1000 and compound mode just given to the top one.
    ASSERT_EQ(SetOne(CAP_PRINTER, TWTY_UINT16, TWPR_IMPRINTERBOTTOMAFTER).rc, TWRC_SUCCESS);
    EXPECT_EQ(One(Ask(CAP_PRINTERINDEX, MSG_GET)), 0u);
    EXPECT_EQ(One(Ask(CAP_PRINTERMODE, MSG_GETCURRENT)), TWPM_SINGLESTRING);
    ASSERT_EQ(SetOne(CAP_PRINTERINDEX, TWTY_UINT32, 5).rc, TWRC_SUCCESS);
    // Multi-string is refused because it is not among the modes offered; the MSG_RESET answer
    // below lists single and compound.
    s = SetOne(CAP_PRINTERMODE, TWTY_UINT16, TWPM_MULTISTRING);
    EXPECT_EQ(s.rc, TWRC_FAILURE);
    EXPECT_EQ(s.cc, TWCC_BADVALUE);
    // Back on the top printer, 1000 must have survived the 5 written for the bottom one.
    ASSERT_EQ(SetOne(CAP_PRINTER, TWTY_UINT16, TWPR_IMPRINTERTOPBEFORE).rc, TWRC_SUCCESS);
    EXPECT_EQ(One(Ask(CAP_PRINTERINDEX, MSG_GETCURRENT)), 1000u);
    EXPECT_EQ(One(Ask(CAP_PRINTERMODE, MSG_GETCURRENT)), TWPM_COMPOUNDSTRING);
    EXPECT_EQ(One(Ask(CAP_PRINTERINDEX, MSG_RESET)), 0u);
    EXPECT_EQ(Ask(CAP_PRINTERMODE, MSG_RESET).items, (std::vector<TW_UINT32>{TWPM_SINGLESTRING, TWPM_COMPOUNDSTRING}));
    // scanctl publishes per printer.
    const TW_UINT32 start = 42;
    CAP_InitCapability(CAP_PRINTERINDEX, &start);
    EXPECT_EQ(One(Ask(CAP_PRINTERINDEX, MSG_GETDEFAULT)), 42u);
}

TEST_F(Printer, PrintStringAndSuffix) {
    EXPECT_EQ(SetString(CAP_PRINTERSTRING, TWTY_STR255, "Batch %05d").rc, TWRC_SUCCESS);
    EXPECT_EQ(Ask(CAP_PRINTERSTRING, MSG_GET).strings, std::vector<std::string>{"Batch %05d"});
    EXPECT_EQ(SetString(CAP_PRINTERSTRING, TWTY_STR32, "Short").cc, TWCC_CAPBADOPERATION);
    // Without compliance bit 0x01 an empty string is refused and the earlier text stays; with the
    // bit, set by UseModel below, it is accepted and clears the text.
    Status s = SetString(CAP_PRINTERSTRING, TWTY_STR255, "");
    EXPECT_EQ(s.rc, TWRC_FAILURE);
    EXPECT_EQ(s.cc, TWCC_CAPBADOPERATION);
    EXPECT_EQ(Ask(CAP_PRINTERSTRING, MSG_GETCURRENT).strings, std::vector<std::string>{"Batch %05d"});
    UseModel(0x24, 0x01);
    ASSERT_EQ(SetString(CAP_PRINTERSTRING, TWTY_STR255, "Kept").rc, TWRC_SUCCESS);
    EXPECT_EQ(SetString(CAP_PRINTERSTRING, TWTY_STR255, "").rc, TWRC_SUCCESS);
    EXPECT_EQ(Ask(CAP_PRINTERSTRING, MSG_GETCURRENT).strings, std::vector<std::string>{""});
    EXPECT_EQ(SetOne(CAP_PRINTERSTRING, TWTY_UINT16, 1).rc, TWRC_CHECKSTATUS);

    // The suffix: only from scanctl, and only while printing is on.
    Status g{};
    // The string above could be set with printing off; the suffix cannot even be read then.
    Ask(CAP_PRINTERSUFFIX, MSG_GET, &g);
    EXPECT_EQ(g.cc, TWCC_CAPSEQERROR);
    EnablePrinting();
    CAP_SetUpdatingData(CAP_PRINTERSUFFIX, "ABCD");
    // The shorter second value must replace the first completely, leaving XY and not XYCD.
    CAP_SetUpdatingData(CAP_PRINTERSUFFIX, "XY");
    char out[256] = {};
    CAP_GetSettingData(CAP_PRINTERSUFFIX, out);
    EXPECT_STREQ(out, "XY");
    EXPECT_EQ(SetString(CAP_PRINTERSUFFIX, TWTY_STR255, "App").cc, TWCC_CAPBADOPERATION);
    EXPECT_EQ(Ask(CAP_PRINTERSUFFIX, MSG_RESET).strings, std::vector<std::string>{""});
}

TEST_F(Printer, EndorserAndCounterStep) {
    ASSERT_EQ(SetOne(CAP_ENDORSER, TWTY_UINT32, 123456).rc, TWRC_SUCCESS);
    EXPECT_EQ(CurrentU32(CAP_ENDORSER), 123456u);
    EXPECT_EQ(One(Ask(CAP_ENDORSER, MSG_RESET)), 0u);

    const Answer steps = Ask(0x80F8, MSG_GET);
    EXPECT_EQ(steps.itemType, TWTY_INT16);
    // The items are signed 16-bit steps held in unsigned 32-bit slots: 0xFFFF is -1 and 0xFFFE is
    // -2, hence the cast to TW_INT16 below.
    EXPECT_EQ(steps.items, (std::vector<TW_UINT32>{0, 1, 0xFFFF, 2, 0xFFFE}));
    EXPECT_EQ(SetOne(0x80F8, TWTY_INT16, 0xFFFF).rc, TWRC_SUCCESS);
    EXPECT_EQ(static_cast<TW_INT16>(One(Ask(0x80F8, MSG_GETCURRENT))), -1);
    // A step outside the list gives TWRC_CHECKSTATUS, unlike a refused printer, which gives
    // TWRC_FAILURE.
    EXPECT_EQ(SetOne(0x80F8, TWTY_INT16, 3).rc, TWRC_CHECKSTATUS);
    // No value data in this build for the high-quality print mode.
    TW_UINT32 mask = 0;
    EXPECT_EQ(Query(0x8109, &mask).cc, TWCC_CAPUNSUPPORTED);
}

}  // namespace
