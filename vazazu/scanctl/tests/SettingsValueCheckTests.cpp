// The settings value check and the custom-data import against the model
// record: valid values kept, each invalid kind replaced by the default.
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/core/DsModule.h"
#include "vazazu/scanctl/devices/DeviceList.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/settings/ModuleSettings.h"
#include "vazazu/scanctl/settings/SettingsFiles.h"
#include "vazazu/scanctl/settings/SettingsKeyTable.h"
#include "vazazu/scanctl/settings/SettingsLoad.h"
#include "vazazu/scanctl/settings/SettingsLocations.h"
#include "vazazu/scanctl/settings/SettingsValueCheck.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// The walk ends at the row whose id is kSettingsTableEnd, so the table needs that end row. An
// unknown key records a non-fatal failure and returns the first row, which gives the caller a
// valid reference while the test is already marked failed.
const SettingsKeyRow& Row(const char* key) {
    for (const SettingsKeyRow* r = SettingsKeyTable; r->id != kSettingsTableEnd; ++r)
        if (std::strcmp(r->key, key) == 0) return *r;
    ADD_FAILURE() << key;
    return SettingsKeyTable[0];
}

// Holds the low 16 bits of both buffers after a check. The input is kept as well because the check
// can write the replacement back into it, not only into the output.
struct Checked {
    int32_t result;
    WORD out;
    WORD input;
};

// Runs one check on a 16-bit value through 32-bit buffers. The key is looked up by name, and the
// absent state is passed through the global g_SettingAbsent rather than as an argument.
Checked Check16(const char* key, WORD value, int absent = 0, int32_t section = 0) {
    // The fill pattern makes an untouched output visible: if the check writes nothing, the
    // returned out is 0xAAAA.
    DWORD out = 0xAAAAAAAA;
    DWORD in = value;  // wide enough for the 32-bit keys
    g_SettingAbsent = absent;
    const int32_t r = CheckSettingValue(&in, Row(key), &out, section, 1);
    // Cleared again because the flag is global; left set, it would make the next check treat its
    // value as absent.
    g_SettingAbsent = 0;
    return {r, static_cast<WORD>(out & 0xFFFF), static_cast<WORD>(in & 0xFFFF)};
}

// GoogleTest builds a new fixture object for each test, so the member initialisers copy the
// globals before SetUp changes them, and TearDown writes the copies back. A test that changes a
// global not listed here has to save and restore it itself.
class ValueCheck : public ::testing::Test {
protected:
    // The module-wide state these tests change, put back afterwards.
    std::string savedPath = g_SettingsPath, savedLanguage = LanguageCode, savedName = CurrentScannerName;
    WORD savedModel = SelectedModelId;
    ScannerTableEntry savedRecord = CurrentModelRecord;
    ImageSlotPair savedFront = FrontSideStore, savedBack = BackSideStore, savedCommitted = SavedFrontSide;
    ImageSlotParam savedWorking = WorkingParam;
    ImageSlotParamEx savedWorkingEx = WorkingParamEx;
    ImprinterSettingsBlock savedImprinter = ImprinterSettings(), savedCommittedImprinter = SavedImprinterSettings;

    void TearDown() override {
        g_SettingsPath = savedPath;
        LanguageCode = savedLanguage;
        CurrentScannerName = savedName;
        SelectedModelId = savedModel;
        CurrentModelRecord = savedRecord;
        FrontSideStore = savedFront;
        BackSideStore = savedBack;
        SavedFrontSide = savedCommitted;
        WorkingParam = savedWorking;
        WorkingParamEx = savedWorkingEx;
        ImprinterSettings() = savedImprinter;
        SavedImprinterSettings = savedCommittedImprinter;
    }
    // Starts from a zeroed model record, so a capability counts as off unless it is set here or in
    // the test. The range 50 to 600 with default 300 is what makes CustomReso 400 pass and 1200
    // become 300.
    void SetUp() override {
        CurrentModelRecord = ScannerTableEntry{};
        CurrentModelRecord.SourceFlags = 0x3;  // flatbed and feeder
        CurrentModelRecord.MinResolution = 50;
        CurrentModelRecord.MaxResolution = 600;
        CurrentModelRecord.DefaultResolution = 300;
        WorkingParamEx = {};
        FrontSideStore = {};
        // The replacement for an invalid Unit depends on the language: it is 0 under this code and
        // 1 under "0411".
        LanguageCode = "0409";
    }
};

TEST_F(ValueCheck, TableOfKeptAndReplacedValues) {
    struct Case {
        const char* key;
        WORD value;
        int32_t result;  // 0 kept or silent, else the key id
        WORD out;
    };
    // A 0 in the result column does not by itself mean that the value was accepted. CacheSize 0
    // comes out as 10 and Binding 7 as 2, and the loop below then expects their key ids as the
    // result.
    const Case cases[] = {
        {"Brightness", 200, 0, 200},    {"Brightness", 0, 18, 128},  {"Contrast", 256, 20, 128},
        {"Unit", 1, 0, 1},              {"Unit", 5, 10, 0},          {"Binding", 3, 0, 3},
        {"Binding", 7, 0, 2},           {"CustomReso", 400, 0, 400}, {"CustomReso", 1200, 8, 300},
        {"PaperSupply", 1, 0, 1},       {"PaperSupply", 5, 2, 1},    {"CacheSize", 0, 0, 10},
        {"JpegQuality", 101, 0, 65},    {"RGBCommon", 257, 0, 257},  {"RGBCommon", 3, 0, 0},
        {"LutIndex", 8, 0, 0},          {"FillBit", 300, 0, 255},    {"DoubleSide", 1, 0, 0},
    };
    for (const Case& c : cases) {
        const Checked r = Check16(c.key, c.value);
        const int32_t expected = c.result ? c.result : (r.result ? Row(c.key).id : 0);
        EXPECT_EQ(r.out, c.out) << c.key << " " << c.value;
        if (c.result) {
            EXPECT_EQ(r.result, expected) << c.key;
        }
        // A changed value must be reported with its key's id, so Binding 7 turning into 2 has to
        // return Binding's id. DoubleSide is exempt: its 1 becomes 0 and the result is not
        // checked. The std::string makes this a comparison of text instead of pointers.
        if (c.out != c.value && c.key != std::string("DoubleSide")) {
            EXPECT_EQ(r.result, Row(c.key).id) << c.key;
        }
        if (c.out == c.value) {
            EXPECT_EQ(r.result, 0) << c.key;
        }
    }
}

// Rules that follow the model's flags and the software image-processing
// caller: (key, value, absent, caller) -> the value out and whether it is
// reported.
TEST_F(ValueCheck, ModelFlagAndCallerRules) {
    CurrentModelRecord.ScannerMemoryCapable = 1;
    CurrentModelRecord.CapabilityWord3 = 0x8000;  // carrier-sheet mode 1
    CurrentModelRecord.CapabilityWord1 = 0x2000000;  // multi-image output
    struct Case {
        const char* what;
        const char* key;
        WORD value;
        int absent;
        int caller;
        // Goes into CapabilityWord2 before the row's check. It decides rows with equal input:
        // BorderDetection 7 is replaced by 0 and reported with no flags, but kept with 0x400000.
        DWORD flags330;
        WORD out;
        bool reported;
    } cases[] = {
        {"hardware cache absent", "HardwareCache", 0, 1, 0, 0, 0, false},
        {"hardware cache absent, option caller", "HardwareCache", 0, 1, 1, 0, 1, false},
        {"mode 1 kept", "CombineMode", 1, 0, 0, 0, 1, false},
        {"mode 1 with the option caller", "CombineMode", 1, 0, 1, 0, 0, false},
        {"simple UI", "SimpleUI", 2, 0, 0, 0, 2, false},
        {"simple UI with the option caller", "SimpleUI", 2, 0, 1, 0, 0, false},
        {"multistream", "Multistream", 1, 0, 0, 0, 1, false},
        {"multistream with the option caller", "Multistream", 1, 0, 1, 0, 0, false},
        {"colour detection 2 without 0x80000022", "ColorAutoDetect", 2, 0, 0, 0, 0, false},
        {"colour detection 1", "ColorAutoDetect", 1, 0, 0, 0, 1, false},
        {"border detection 7", "BorderDetection", 7, 0, 0, 0, 0, true},
        {"border detection 7, extended", "BorderDetection", 7, 0, 0, 0x400000, 7, false},
        {"paper protection without the function", "PaperProtection", 1, 0, 0, 0, 0, false},
        {"paper protection absent", "PaperProtection", 0, 1, 0, 0x8000, 1, false},
        {"paper protection 0", "PaperProtection", 0, 0, 0, 0x8000, 0, false},
    };
    // The fixture does not save the caller, so the test does. The EXPECT checks in the loop do not
    // leave the test on failure, so the restoring line after it is still reached.
    const int savedCaller = DsCaller().PackageCaller;
    for (const Case& c : cases) {
        DsCaller().PackageCaller = c.caller;
        CurrentModelRecord.CapabilityWord2 = c.flags330;
        const Checked r = Check16(c.key, c.value, c.absent);
        EXPECT_EQ(r.out, c.out) << c.what;
        // Only reported or silent is compared, not the id. A value can be replaced silently:
        // ColorAutoDetect 2 becomes 0 here with a result of 0.
        EXPECT_EQ(r.result != 0, c.reported) << c.what;
    }
    DsCaller().PackageCaller = savedCaller;
}

TEST_F(ValueCheck, NotGivenMarkerAndAbsentKeysAreSilent) {
    // The marker takes the default without a report, and the default is also written back to the
    // input, so both buffers hold 128.
    Checked r = Check16("Brightness", kSettingNotGiven);
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.out, 128);
    EXPECT_EQ(r.input, 128);
    // The same 0 is reported as 18 when the key is present; marked absent, it gives the default
    // 128 silently.
    r = Check16("Brightness", 0, 1);
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.out, 128);
}

TEST_F(ValueCheck, CommonBrightnessFollowsIntoColoursUnlessSeparateColourCurves) {
    Check16("Brightness", 200);
    // The unary plus passes a promoted copy of the field, so EXPECT_EQ, which takes its arguments
    // by reference, does not bind to the field itself.
    EXPECT_EQ(+WorkingParamEx.BrightnessRed, 200);
    EXPECT_EQ(+WorkingParamEx.BrightnessBlue, 200);
    // Clears the 200 left by the first check; otherwise a red value that was merely not written
    // could not be told from one that was.
    WorkingParamEx = {};
    FrontSideStore.param.ImageComposition = 5;
    WorkingParamEx.RGBCommon = 0x100;
    Check16("Brightness", 180);
    EXPECT_EQ(+WorkingParamEx.BrightnessRed, 0);
}

TEST_F(ValueCheck, GammaCorrectionAndLanguageDependentUnit) {
    // This key works on doubles, so the check is called directly instead of through Check16. The
    // colour gamma is held in tenths as a whole number: 2.25 gives 22.5, stored as 22. The value
    // 12.0 is replaced by 2.2.
    double g = 2.25, out = 0;
    EXPECT_EQ(CheckSettingValue(&g, Row("GammaCorrection"), &out, 0, 1), 0);
    EXPECT_DOUBLE_EQ(out, 2.25);
    EXPECT_EQ(+WorkingParamEx.GammaRed, 22);
    g = 12.0;
    CheckSettingValue(&g, Row("GammaCorrection"), &out, 0, 1);
    EXPECT_DOUBLE_EQ(out, 2.2);
    LanguageCode = "0411";
    EXPECT_EQ(Check16("Unit", 5).out, 1);
}

TEST_F(ValueCheck, DownloadLutDefaultsBesideTheSettingsFile) {
    g_SettingsPath = "C:\\U\\Korvane\\onxvazazu\\Kvrtw32.ini";
    char in[4] = {}, out[256] = {};
    // Set and cleared by hand, since this text key does not go through Check16. The default is the
    // directory of g_SettingsPath plus a file name whose number is one below the key's:
    // DownloadLut3 gives custom2.lut.
    g_SettingAbsent = 1;
    EXPECT_EQ(CheckSettingValue(in, Row("DownloadLut3"), out, 0, 1), 0);
    g_SettingAbsent = 0;
    EXPECT_STREQ(out, "C:\\U\\Korvane\\onxvazazu\\custom2.lut");
}

TEST_F(ValueCheck, SectionSevenWritesNothing) {
    // Brightness 0 would otherwise give 128 and the result 18. With this section the output keeps
    // its fill pattern and nothing is reported.
    const Checked r = Check16("Brightness", 0, 0, kNoSettingsSection);
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.out, 0xAAAA);
}

// ---- Custom-data import ----

class Import : public ValueCheck {
protected:
    // The base SetUp has to run first: it clears the model record and FrontSideStore, and would
    // wipe the values set below.
    void SetUp() override {
        ValueCheck::SetUp();
        // The file names the model-table name of the selected model.
        SelectedModelId = 1;
        savedDevice = SelectedDevice[0];
        SelectedDevice[0].modelId = 1;
        CurrentModelRecord.FamilyCode = 13;
        CurrentScannerName = "a name of the device's own";
        FrontSideStore.param.Brightness = 100;
        FrontSideStore.ex.JpegQuality = 70;
        FrontSideStore.ex.GammaCorrection = 1.8;
        // This is the committed copy that an invalid value falls back to. It is taken after the
        // values above are set, so a rejected JpegQuality gives 70 here, not the 65 that the plain
        // value check gives.
        SavedFrontSide = FrontSideStore;
        // The process id keeps test processes running at the same time from using each other's
        // file.
        path = std::filesystem::temp_directory_path() / ("scanctl-import-" + std::to_string(::getpid()) + ".ini");
    }
    void TearDown() override {
        std::filesystem::remove(path);
        SelectedDevice[0] = savedDevice;
        ValueCheck::TearDown();
    }
    // The name given under Common is also the title of the section that holds the body. Nothing is
    // added after the body, so a test can end the file in the middle of a line. The stream closes
    // on return, so the import sees the whole file.
    void Write(const std::string& head, const std::string& body, const std::string& name = "SIMSCAN DX110") {
        std::ofstream f(path);
        f << "[CustomHead]\n" << head << "[Common]\nImageScanner=" << name << "\n[" << name << "]\n" << body;
    }
    std::filesystem::path path;
    FoundScannerEntry savedDevice{};
};

TEST_F(Import, ValidValuesAppliedInvalidFallBack) {
    Write("Driver=KVRTW32.DS\nStructureRevision=5.6\n",
          "Brightness=200\nJpegQuality=101\nGammaCorrection=0.05\nUnit=1\n");
    // The import returns 1 although two of the four values are invalid; a bad value costs only its
    // own key.
    EXPECT_EQ(ImportSettingsFile(path.c_str()), 1);
    EXPECT_EQ(+FrontSideStore.param.Brightness, 200);
    EXPECT_EQ(+FrontSideStore.param.Unit, 1);
    EXPECT_EQ(+FrontSideStore.ex.JpegQuality, 70);
    EXPECT_DOUBLE_EQ(FrontSideStore.ex.GammaCorrection, 1.8);
}

TEST_F(Import, WrongRevisionOrScannerOrMissingFileChangesNothing) {
    Write("Driver=KVRTW32.DS\nStructureRevision=5.5\n", "Brightness=200\n");
    EXPECT_EQ(ImportSettingsFile(path.c_str()), 0);
    EXPECT_EQ(+FrontSideStore.param.Brightness, 100);
    // The name checked is the model table's, not the current scanner name.
    Write("Driver=KVRTW32.DS\nStructureRevision=5.6\n", "Brightness=200\n", CurrentScannerName);
    // The section and the ImageScanner entry agree with each other here, so the refusal comes from
    // the name itself.
    EXPECT_EQ(ImportSettingsFile(path.c_str()), 0);
    Write("Driver=KVRTW32.DS\nStructureRevision=5.6\n", "Brightness=200\n", "SIMSCAN DX200");
    EXPECT_EQ(ImportSettingsFile(path.c_str()), 0);
    EXPECT_EQ(+FrontSideStore.param.Brightness, 100);
    EXPECT_EQ(ImportSettingsFile("/nonexistent/x.ini"), 0);
}

TEST_F(Import, ResolutionAndImprinterCounterFollowTheModel) {
    ImprinterSettings().InitialCount = 7;
    SavedImprinterSettings.InitialCount = 7;
    // CustomReso is one key but sets both the X and the Y resolution. 2400 lies above the maximum
    // of 600, and 100000 above 65535; CounterStep is still applied beside the rejected count.
    Write("Driver=KVRTW32.DS\nStructureRevision=5.6\n", "CustomReso=2400\nInitialCount=100000\nCounterStep=2\n");
    EXPECT_EQ(ImportSettingsFile(path.c_str()), 1);
    EXPECT_EQ(+FrontSideStore.param.XResolution, 300);  // out of the model's range: its default
    EXPECT_EQ(+FrontSideStore.param.YResolution, 300);
    EXPECT_EQ(+ImprinterSettings().InitialCount, 7u);   // above the 16-bit counter: the committed count stays
    EXPECT_EQ(+ImprinterSettings().CounterStep, 2);
    Write("Driver=KVRTW32.DS\nStructureRevision=5.6\n", "CustomReso=400\nInitialCount=500\n");
    EXPECT_EQ(ImportSettingsFile(path.c_str()), 1);
    EXPECT_EQ(+FrontSideStore.param.XResolution, 400);
    EXPECT_EQ(+ImprinterSettings().InitialCount, 500u);
}

TEST_F(Import, TruncatedFileReadsOnlyWhatIsThere) {
    // The line has no line break, so the value ends with the file. The 2 is within range and is
    // taken as it stands in place of the earlier 100.
    Write("Driver=KVRTW32.DS\nStructureRevision=5.6\n", "Brightness=2");
    EXPECT_EQ(ImportSettingsFile(path.c_str()), 1);
    EXPECT_EQ(+FrontSideStore.param.Brightness, 2);
}

// The further keys of a slot: kept inside their range, else the committed
// value, or 0 where the import stores 0; flags stored as 0 or 1.
TEST_F(Import, SlotAndExtensionKeysTable) {
    CurrentModelRecord.SkewCheckSupport = 1;  // the check is on by default
    CurrentModelRecord.MemoryTable[0] = 4800;  // long pages
    // Set only in the committed copy, not in FrontSideStore, so a 3 after the import can only have
    // come from the fallback. CheckOverSkew is committed as 0 so that the model's default of 1
    // stands out from it.
    SavedFrontSide.param.JobSeparation = 3;
    SavedFrontSide.param.CheckOverSkew = 0;
    SavedFrontSide.ex.AutoMode = 1;
    SavedFrontSide.ex.FilterOn = 1;
    Write("Driver=KVRTW32.DS\nStructureRevision=5.6\n",
          "JobSeparation=9\nOverUnderCrop=5\nHardwareCache=7\nDropOutColor=4\nCacheSize=64\nPreScan=3\n"
          "ExecMondrelS=2\nAutoMode=2\nFilterOn=5\nFilterSize4x4=1\nGammaRed=18\nLongPage=1\n");
    EXPECT_EQ(ImportSettingsFile(path.c_str()), 1);
    const ImageSlotPair& f = FrontSideStore;
    struct Case {
        const char* what;
        // The got values are copied when the table is built, so the table has to come after the
        // import. DWORD is wide enough to hold fields of different sizes in one table.
        DWORD got, want;
    } cases[] = {
        {"JobSeparation above 4: committed", f.param.JobSeparation, 3},
        {"OverUnderCrop above 2: 0", f.param.OverUnderCrop, 0},
        {"HardwareCache above 2: 0", f.param.HardwareCache, 0},
        {"DropOutColor: any value", f.param.DropOutColor, 4},
        {"CacheSize: any value", f.param.CacheSize, 64},
        {"PreScan non-zero: 1", f.param.PreScan, 1},
        {"ExecMondrelS other than 1: 0", f.param.ExecMondrelS, 0},
        {"CheckOverSkew absent: the model's default", f.param.CheckOverSkew, 1},
        {"LongPage 0..1", f.param.LongPage, 1},
        {"AutoMode 0..2", f.ex.AutoMode, 2},
        {"FilterOn above 1: committed", f.ex.FilterOn, 1},
        {"FilterSize4x4 the one set", f.ex.FilterSize4x4, 1},
        {"FilterSize2x2 cleared", f.ex.FilterSize2x2, 0},
        {"GammaRed: any value", f.ex.GammaRed, 18},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

// On a model with multi-image output the four multi-image slots are read
// from their own sections; a bad value falls back to the slot's committed
// settings.
TEST_F(Import, MultiImageSlotsFromTheirSections) {
    CurrentModelRecord.MultiImageFlags = 0x1;
    // Each slot gets its own committed brightness, 10 to 13, so the value found later tells which
    // slot it was taken from: 11 belongs to slot 1 and 13 to slot 3.
    for (int i = 0; i < 4; ++i) {
        SavedSlot[i] = {};
        SavedSlot[i].Brightness = static_cast<WORD>(10 + i);
        MultiImageParam.Slot[i] = SavedSlot[i];
    }
    {
        // Written directly because Write makes only one scanner section. The " #2" belongs to the
        // scanner's own section but not to the slot sections: _Sur1 feeds slot 0 and _Bks2 feeds
        // slot 3. The inner block closes the stream before the import reads the file.
        std::ofstream f(path);
        f << "[CustomHead]\nDriver=KVRTW32.DS\nStructureRevision=5.6\n[Common]\nImageScanner=SIMSCAN DX110 #2\n"
             "[SIMSCAN DX110 #2]\nBrightness=50\n[SIMSCAN DX110_Sur1]\nBrightness=60\n[SIMSCAN DX110_Bks2]\n"
             "Brightness=999\n";
    }
    EXPECT_EQ(ImportSettingsFile(path.c_str()), 1);
    EXPECT_EQ(+FrontSideStore.param.Brightness, 50);
    EXPECT_EQ(+MultiImageParam.Slot[0].Brightness, 60);
    EXPECT_EQ(+MultiImageParam.Slot[1].Brightness, 11);  // no section: absent, committed
    EXPECT_EQ(+MultiImageParam.Slot[3].Brightness, 13);  // out of range: committed
    CurrentModelRecord.MultiImageFlags = 0;
}

// The endorser keys go into the endorser settings: the text cut to the
// model's longest imprinter text, the switch off on a model without an
// imprinter; Common's compression key keeps only 0 and 6.
TEST_F(Import, EndorserAndCommonKeys) {
    const EndorserSettingRecord savedEndorser = EndorserSettings()[0];
    const WORD savedSync = ModuleSettings().EndorseSync;
    SavedFrontSide.ex.CompressAtXfer = 0;
    CurrentModelRecord.ImprinterSupport = 1;
    // Limits the endorser text to five characters, so ABCDEFGH is stored as ABCDE.
    CurrentModelRecord.ImprinterRange[0] = 5;
    {
        std::ofstream f(path);
        f << "[CustomHead]\nDriver=KVRTW32.DS\nStructureRevision=5.6\n[Common]\nImageScanner=SIMSCAN DX110\n"
             "CompressAtXfer=6\n[SIMSCAN DX110]\nEnableEndorse=1\nEndorseString=ABCDEFGH\nEndorseSync=1\n";
    }
    EXPECT_EQ(ImportSettingsFile(path.c_str()), 1);
    EXPECT_EQ(+EndorserSettings()[0].EnableEndorse, 1);
    // Looks at a later entry to show that the import does not stop at entry 0.
    EXPECT_EQ(+EndorserSettings()[2].EnableEndorse, 1);
    EXPECT_STREQ(EndorserSettings()[0].EndorseString, "ABCDE");
    EXPECT_EQ(+ModuleSettings().EndorseSync, 1);
    EXPECT_EQ(+FrontSideStore.ex.CompressAtXfer, 6);

    // The second import starts from what the first one left: switch on, text ABCDE, compression 6.
    // The final 0 for CompressAtXfer is therefore the committed value and not the one in use
    // before.
    CurrentModelRecord.ImprinterSupport = 0;
    {
        std::ofstream f(path);
        f << "[CustomHead]\nDriver=KVRTW32.DS\nStructureRevision=5.6\n[Common]\nImageScanner=SIMSCAN DX110\n"
             "CompressAtXfer=3\n[SIMSCAN DX110]\nEnableEndorse=1\n";
    }
    EXPECT_EQ(ImportSettingsFile(path.c_str()), 1);
    EXPECT_EQ(+EndorserSettings()[0].EnableEndorse, 0);
    EXPECT_STREQ(EndorserSettings()[0].EndorseString, "ABCDE");  // absent: kept
    EXPECT_EQ(+FrontSideStore.ex.CompressAtXfer, 0);             // not 0 or 6: committed
    for (int i = 0; i < kEndorserSettingCopies; ++i) EndorserSettings()[i] = savedEndorser;
    ModuleSettings().EndorseSync = savedSync;
}

// The source options of section Common: kept, replaced by their own value,
// or left as they are.
TEST_F(Import, SourceOptionsOfCommon) {
    const SourceOptionsBlock savedOptions = SourceOptions();
    const DWORD savedGray = ModuleSettings().GrayReadMode;
    const WORD savedDocMode = ModuleSettings().AdfDocModeTmp;
    SourceOptions().InformCloseRequest = 1;
    // Preset to a value other than 0, so the 0 expected after the import shows that the field was
    // really replaced.
    ModuleSettings().AdfDocModeTmp = 4;
    {
        std::ofstream f(path);
        f << "[CustomHead]\nDriver=KVRTW32.DS\nStructureRevision=5.6\n[Common]\nImageScanner=SIMSCAN DX110\n"
             "BitOrderCodes=5\nInformCloseRequest=3\nAdfDocModeTmp=2\nErrMsgShowTime=70000\n[SIMSCAN DX110]\n";
    }
    // Read before the import as the value to compare with. A store cut to 16 bits would instead
    // leave 70000 - 65536 = 4464.
    const DWORD showTime = SourceOptions().ErrMsgShowTime;
    EXPECT_EQ(ImportSettingsFile(path.c_str()), 1);
    EXPECT_EQ(+SourceOptions().BitOrderCodes, 1);          // non-zero: 1
    EXPECT_EQ(+SourceOptions().InformCloseRequest, 1);     // not 0 or 1: unchanged
    EXPECT_EQ(+ModuleSettings().AdfDocModeTmp, 0);         // 2 is no feeder document mode: 0
    EXPECT_EQ(+ModuleSettings().GrayReadMode, 7u);         // absent: 7
    EXPECT_EQ(+SourceOptions().ErrMsgShowTime, showTime);  // 65536 or more: unchanged
    // These blocks are outside what the fixture saves, so the test puts them back itself.
    SourceOptions() = savedOptions;
    ModuleSettings().GrayReadMode = savedGray;
    ModuleSettings().AdfDocModeTmp = savedDocMode;
}

}  // namespace
