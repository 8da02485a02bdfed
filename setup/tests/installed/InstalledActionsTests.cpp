// The set-up's custom actions and small programs as the installation calls
// them: through the runner (kvrsetup call) of the installed tree, on the
// test's own state root, with the files they look at laid out in the tree
// and removed again.
#include "setup/tests/installed/InstalledTree.h"
#include "platform/base/Text.h"

#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/base/Time.h"
#include "platform/config/Ini.h"
#include "platform/config/Registry.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace installed_actions_tests {

using namespace plat;
using namespace setup_test;

namespace fs = std::filesystem;

// Each check starts a real process and judges it by three traces: the result and named values it
// prints, the files it leaves and the registry values it changes. Call builds the runner's command
// line and sorts its printed lines into an Answer. Put and Value lay out the files and registry
// values that the started process will find, and Put notes in the fixture what TearDown works
// from. Within a test the steps build on one another, so moving a Put, a Value or a Call changes
// what the later expectations see.
struct Answer {
    // Stays in place when the runner prints no result line. As a large positive number it equals
    // none of the codes expected here and also fails the checks for a result below 0, so a runner
    // that did not start cannot pass as a failure code.
    int result = 0x7FFFFFFF;
    // The tests read this with operator[], which adds an empty string for a name that was not
    // printed. An expected "" therefore covers both an empty value and an absent one.
    std::map<std::string, std::string> values;  // out1, out2, ... and the properties
    std::string output;
};

// One custom action through the tree's runner.
Answer Call(const std::string& library, const std::string& name, const std::vector<std::string>& args = {},
            const std::vector<std::string>& properties = {}) {
    // The order is fixed: call, library, function, the plain arguments, then the properties.
    // GetIcmDir with ICM_DIR= becomes: call KvrChkSti GetIcmDir --property ICM_DIR=.
    std::vector<std::string> command{"call", library, name};
    command.insert(command.end(), args.begin(), args.end());
    // Each NAME=value text follows a --property word of its own. An empty value, as in
    // OLDVERSION_STR=, still names the property, and the tests then read under that name what the
    // action stored.
    for (const std::string& p : properties) {
        command.push_back("--property");
        command.push_back(p);
    }
    Answer a;
    const Ran ran = RunProgram(SetupProgram("kvrsetup"), command);
    a.output = ran.output;
    std::istringstream lines(ran.output);
    std::string line;
    while (std::getline(lines, line)) {
        // rfind with position 0 tests the start of the line, and 7 is the length of "result=".
        // Failure codes arrive as negative numbers: 0x80070002 is -2147024894 as an int, which is
        // why some tests cast the result to unsigned before comparing.
        if (line.rfind("result=", 0) == 0) {
            a.result = std::atoi(line.c_str() + 7);
            continue;
        }
        // The split is at the first '=', so a value may hold further ones: "a=b=c" is stored as a
        // with "b=c". A line without '=' is kept in output alone, and a name printed twice keeps
        // its last value.
        const size_t eq = line.find('=');
        if (eq != std::string::npos) a.values[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return a;
}

// Files laid out in the tree for one test, removed at its end.
class TreeFiles : public InstalledTree {
protected:
    void TearDown() override {
        // Backwards, because Put records a folder before what lies in it. remove_all also takes
        // files that an action added to such a folder, and the error code form keeps a path that
        // the action has already deleted from throwing.
        for (auto it = made_.rbegin(); it != made_.rend(); ++it) {
            std::error_code ec;
            fs::remove_all(*it, ec);
        }
        for (const auto& [path, bytes] : saved_) test::WriteFile(path, bytes);
        InstalledTree::TearDown();
    }
    // Writes a file below the tree (its folders are made and removed too).
    void Put(const std::string& below, const std::string& bytes) {
        const std::string path = Tree() + "/" + below;
        std::string folder = fs::path(path).parent_path().string();
        std::vector<std::string> fresh;
        // Climbs from the file's folder to the first one that exists, noting the missing ones
        // deepest first. The length test ends the climb at the tree's own root, so that folder is
        // not recorded for removal.
        while (!fs::exists(folder) && folder.size() > Tree().size()) {
            fresh.push_back(folder);
            folder = fs::path(folder).parent_path().string();
        }
        // Reversed so that parents come first. With both folders missing,
        // PRUXEND/Korvane/verprobeisis.ini records PRUXEND, then PRUXEND/Korvane, then the file,
        // and TearDown walks the list from its end.
        made_.insert(made_.end(), fresh.rbegin(), fresh.rend());
        if (fs::exists(path)) {
            if (!saved_.count(path)) saved_[path] = test::ReadFile(path);
        } else {
            made_.push_back(path);
        }
        // The path is recorded before the write, so a half-written file is known to TearDown too.
        // A failed ASSERT leaves just this helper; the test body goes on to its next line.
        ASSERT_TRUE(test::WriteFile(path, bytes));
    }
    // Reads the whole source into memory and writes it under the new name, which makes it part of
    // what Put tracks. Tests use it to give a library a second name with an INI file of its own.
    void PutCopy(const std::string& below, const std::string& from) { Put(below, test::ReadFile(from)); }
    std::string At(const std::string& below) const { return plat::Cat({Tree(), "/", below}); }

    // Paths in order of creation, parents before children. A test adds a path by hand when an
    // action, not Put, creates a file in the tree.
    std::vector<std::string> made_;
    std::map<std::string, std::string> saved_;
};

void Value(const std::string& key, const char* name, const char* value) {
    // The write goes through this process and the started programs read it back, so it must come
    // before the Call that depends on it. An empty name addresses the key's default value, as for
    // InprocServer32.
    ASSERT_EQ(RegWriteString(HKEY_LOCAL_MACHINE, key, name, value), ERROR_SUCCESS);
}

const std::string kUninstall = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

TEST_F(TreeFiles, CurrentFamilyVersionChecks) {
    // A product list of two, the first not installed; the second with three
    // scanner models, two of them installed; the operation panel at 1.5.0.0.
    const std::string ini = "[PRODUCT]\r\nPD01=SOFTWARE\\T\\P1\r\nPD02=SOFTWARE\\T\\P2_x64\r\n"
                            "[PD02]\r\nSC01=ModelA\r\nSC02=ModelB\r\nSC03=ModelC\r\n";
    // The copy named verprobetwT reads verprobetwT.ini, so the test's product list takes effect
    // while the installed library and its INI file stay untouched. The build in tw2 gets the same
    // list, so differences in its answers come from the code.
    PutCopy("setup/verprobetwT.so", At("setup/verprobetw.so"));
    Put("setup/verprobetwT.ini", ini);
    PutCopy("setup/tw2/verprobetwU.so", At("setup/tw2/verprobetw.so"));
    Put("setup/tw2/verprobetwU.ini", ini);
    Answer a = Call("verprobetwT", "getInstallVersion");
    // The version libraries share these results: 1 when nothing is found, 2 when out1 holds an
    // entry, and a negative number when the registry cannot be read as needed.
    EXPECT_EQ(a.result, 1) << a.output;
    EXPECT_EQ(a.values["out1"], "");
    Value("SOFTWARE\\T\\P2_x64", "DisplayVersion", "2.1.0");
    Value("SOFTWARE\\T\\P2_x64", "InstallVersion", "2.1.5");
    a = Call("verprobetwT", "getInstallVersion");
    EXPECT_EQ(a.result, 1);  // no MiniDriver key: no entry
    EXPECT_EQ(a.values["out2"], "2.1.0(x64)");
    // The value decides, not its presence: ModelB is there with "0" and must be left out of the
    // scanner list.
    Value("SOFTWARE\\T\\P2_x64\\MiniDriver", "ModelA", "1");
    Value("SOFTWARE\\T\\P2_x64\\MiniDriver", "ModelB", "0");
    Value("SOFTWARE\\T\\P2_x64\\MiniDriver", "ModelC", "1");
    a = Call("verprobetwT", "getInstallVersion");
    EXPECT_EQ(a.result, 2);
    // The entry is product number, InstallVersion and scanner numbers. 2.1.5 is the
    // InstallVersion, not the DisplayVersion 2.1.0, and 0103 joins SC01 and SC03, the two models
    // whose value is 1.
    EXPECT_EQ(a.values["out1"], "PD02:2.1.5:0103");
    EXPECT_EQ(Call("tw2/verprobetwU", "getInstallVersion").values["out2"], "2.1.0");  // no x64 mark
    // The panel is found by its DisplayName in the uninstall list, whatever the key is called. Its
    // version then follows the products after a comma.
    Value(kUninstall + "\\{0F2B4C7A-0000-4000-8000-000000000001}", "DisplayName", "Dialvane");
    Value(kUninstall + "\\{0F2B4C7A-0000-4000-8000-000000000001}", "DisplayVersion", "1.5.0.0");
    a = Call("verprobetwT", "getInstallVersion");
    const std::string installed = a.values["out1"];
    EXPECT_EQ(installed, "PD02:2.1.5:0103,1.5.0.0");
    struct Case {
        const char* specified;
        int script;
    };
    const Case cases[] = {{"PD02:2.2.0:0103,1.5.0.0", 1}, {"PD02:2.1.0:0103,1.5.0.0", -1}, {"PD02:2.1.5:0103,1.5.0.0", -1},
                          {"PD02:2.1.5:0103,1.6.0.0", 1}, {"PD02:2.1.5:0103", -1},          {"PD07:1.0.0", 1}};
    for (const Case& c : cases) EXPECT_EQ(Call("verprobetwT", "Versioncheck", {c.specified, installed, "0"}).result, c.script) << c.specified;
    // The "x" is not a number, so the version cannot be compared. The shift keeps the two top
    // bits, and 3 means that both are set, as in codes from 0xC0000000 up; the exact code is left
    // open.
    EXPECT_EQ(static_cast<unsigned>(Call("verprobetwT", "Versioncheck", {"PD02:2.x.5", installed, "0"}).result) >> 30, 3u);
    // The second build checks the scanner flags.
    EXPECT_EQ(Call("tw2/verprobetwU", "Versioncheck", {"PD02:2.1.5:0104,1.5.0.0", installed, "0"}).result, 1);
    // The same request as for the other build: version and panel are equal, but scanner 04 is
    // asked for where 03 is installed. This build does not look at the flags, so it sees nothing
    // newer.
    EXPECT_EQ(Call("verprobetwT", "Versioncheck", {"PD02:2.1.5:0104,1.5.0.0", installed, "0"}).result, -1);
    EXPECT_EQ(Call("verprobetwT", "InstallcheckMSI", {"0", "0", "x:PD02:2.1.5"}).result, 1);
    EXPECT_EQ(Call("verprobetwT", "GetQCMSupportLevel").result, 0);  // no support file
    EXPECT_EQ(Call("verprobetwT", "MakeIssFile", {"0", "0411", "/nowhere"}).result, 1);
    // A product key without DisplayVersion is a failure.
    Value("SOFTWARE\\T\\P1", "InstallVersion", "1.0.0");
    // This has to stay at the end. P1 is part of the product list, so from here on its incomplete
    // key makes getInstallVersion of this library fail as a whole, even though PD02 is still
    // readable.
    EXPECT_LT(Call("verprobetwT", "getInstallVersion").result, 0);
}

TEST_F(TreeFiles, BarcodeOptionVersionChecks) {
    Put("setup/verprobebar.ini", "[Registry_Path]\r\nREGKEY=SOFTWARE\\T\\Barcode\r\n");
    EXPECT_EQ(Call("verprobebar", "getInstallVersion").result, 1);
    // The two values differ on purpose: out1 must be 1.0.2 from Version, not 1.0 from
    // DisplayVersion.
    Value("SOFTWARE\\T\\Barcode", "Version", "1.0.2");
    Value("SOFTWARE\\T\\Barcode", "DisplayVersion", "1.0");
    Answer a = Call("verprobebar", "getInstallVersion");
    EXPECT_EQ(a.result, 2);
    EXPECT_EQ(a.values["out1"], "1.0.2");
    EXPECT_EQ(Call("verprobebar", "Versioncheck", {"1.0.3", "1.0.2", "0"}).result, 1);
    EXPECT_EQ(Call("verprobebar", "Versioncheck", {"1.0.2", "1.0.2", "0"}).result, -1);
    // An empty installed text means there is nothing to compare with, so the same 1.0.2 that was
    // refused a line earlier is now to be installed.
    EXPECT_EQ(Call("verprobebar", "Versioncheck", {"1.0.2", "", "0"}).result, 1);
    // This call is not told the installed version and finds 1.0.2 in the registry itself. An older
    // package, 1.0.1, gives 5 and an equal one gives 4.
    EXPECT_EQ(Call("verprobebar", "InstallcheckMSI", {"0", "0", "1.0.1"}).result, 5);
    EXPECT_EQ(Call("verprobebar", "InstallcheckMSI", {"0", "0", "1.0.2"}).result, 4);
    EXPECT_EQ(Call("verprobebar", "GetQCMSupportLevel").result, 0);
}

TEST_F(TreeFiles, IsisFamilyVersionChecksAndResponseFiles) {
    const std::string code = "{6A1D0E3C-1111-4B2C-9D3E-0123456789AB}";
    // GID01 is the product code looked up in the uninstall list and PNM01 the name the panel is
    // found by. FileVersion matters further down, where a second copy of this file competes with
    // this one.
    Put("setup/verprobeisis.ini", "[File_Info]\r\nFileVersion=1.4.0\r\n[Product_GUID]\r\nGID01=" + code +
                                      "\r\n[Product_NAME]\r\nPNM01=Dialvane\r\n");
    // No environment key: the central administration cannot be asked.
    Value(kUninstall + "\\" + code, "DisplayVersion", "1.4.0");
    EXPECT_LT(Call("verprobeisis", "getInstallVersion").result, 0);
    // What counts is that the key exists; with it the same driver entry that failed before is
    // reported.
    Value("SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment", "Path", "/usr/bin");
    Answer a = Call("verprobeisis", "getInstallVersion");
    EXPECT_EQ(a.result, 2) << a.output;
    EXPECT_EQ(a.values["out1"], "1.4.0:" + code);
    EXPECT_EQ(a.values["out2"], "???");
    Value(kUninstall + "\\{0F2B4C7A-0000-4000-8000-000000000002}", "DisplayName", "Dialvane");
    Value(kUninstall + "\\{0F2B4C7A-0000-4000-8000-000000000002}", "DisplayVersion", "2.0.0.0");
    a = Call("verprobeisis", "getInstallVersion");
    const std::string installed = a.values["out1"];
    // The installed text puts ';' before the panel and adds its name. The requested texts below
    // put ',' before a bare panel version, so the two forms are not interchangeable.
    EXPECT_EQ(installed, "1.4.0:" + code + ";2.0.0.0:Dialvane");
    struct Case {
        std::string specified;
        int script;
    };
    const Case cases[] = {{"1.5.0:" + code + ",2.0.0.0", 1}, {"1.4.0:" + code + ",2.0.0.0", -1},
                          {"1.4.0:" + code, -1},             {"1.4.0:" + code + ",2.0.0.1", 1},
                          {"1.3.0:" + code, -1},             {"1.0.0:{OTHER}", 1}};
    for (const Case& c : cases) EXPECT_EQ(Call("verprobeisis", "Versioncheck", {c.specified, installed, "0"}).result, c.script) << c.specified;
    EXPECT_EQ(Call("verprobeisis", "InstallcheckMSI", {"0", "0", "1.3.0:" + code}).result, 5);
    // The maker's copy of the INI file wins when its version is newer.
    Put("PRUXEND/Korvane/verprobeisis.ini", "[File_Info]\r\nFileVersion=1.4.0:3\r\n[Product_GUID]\r\nGID01={NONE}\r\n");
    EXPECT_EQ(Call("verprobeisis", "getInstallVersion").result, 1);
    Put("PRUXEND/Korvane/verprobeisis.ini", "[File_Info]\r\nFileVersion=1.4.0\r\n[Product_GUID]\r\nGID01={NONE}\r\n");
    EXPECT_EQ(Call("verprobeisis", "getInstallVersion").values["out1"], installed);
    // Response files: the template beside the library, the language rewritten.
    Put("setup/ISIS-template.iss", "[Application]\r\nName=ISIS\r\nLang=0000\r\n");
    const std::string response = JoinPath(test::MakeTempDir("iss"), "setup.iss");
    struct Language {
        const char* code;
        const char* written;
    };
    // 0411 and 0409 are hexadecimal Windows language ids and are written as their primary
    // languages, 0x11 and 0x09. 1041 and 2052 are such ids in decimal and pass through unchanged.
    // The template starts with 0000, so the value read back was written by the call.
    for (const Language& l : {Language{"0411", "0011"}, Language{"0409", "0009"}, Language{"1041", "1041"}, Language{"2052", "2052"}}) {
        EXPECT_EQ(Call("verprobeisis", "MakeIssFile", {"0", l.code, response}).result, 1);
        char lang[16] = {};
        GetPrivateProfileString("Application", "Lang", "", lang, sizeof lang, response.c_str());
        EXPECT_STREQ(lang, l.written);
    }
    ::chmod(response.c_str(), 0444);  // read-only: the copy fails
    EXPECT_EQ(Call("verprobeisis", "MakeIssFile", {"0", "0411", response}).result, 0);
    const std::string base = test::MakeTempDir("media") + "/";
    // The media path ends in a slash, and the template is looked for in a sub-folder named after
    // the platform argument. There is one for x64 and none for x86, which is why the last call
    // gives 0.
    ASSERT_TRUE(test::WriteFile(base + "qel-series Scanner Driver/x64/ISIS-template.iss", "[Application]\r\n"));
    const std::string other = JoinPath(test::MakeTempDir("iss"), "x.iss");
    EXPECT_EQ(Call("verprobeisis", "MakeIssFileEx", {"0", "0411", other, "x64", base}).result, 1);
    // This template has no Lang line, so finding one shows that the key is added as well as
    // replaced.
    EXPECT_NE(test::ReadFile(other).find("Lang=0011"), std::string::npos);
    EXPECT_EQ(Call("verprobeisis", "MakeIssFileEx", {"0", "0411", other, "x86", base}).result, 0);
}

TEST_F(TreeFiles, OlderGenerationLevelsAndInstallerProperties) {
    const std::string modules = KORVANE_SETUP_TEST_MODULES;
    // Plain text is enough for this file, since no version is read from it. The two files below
    // must be real modules, because the versions in out1 come out of them.
    Put("twain_32/Kvrscan32/kvrtw32_2.so", "marker");
    PutCopy("twain_32/Kvrscan32/V10L10/kvrtw32_V10L10.so", modules + "/version_10_10_805.so");
    PutCopy("twain_32/Kvrscan32/V10L21/kvrtw32_V10L21.so", modules + "/version_10_21_400.so");
    Answer a = Call("verprobetwain", "getInstallVersion");
    EXPECT_EQ(a.result, 2) << a.output;
    // One version for each level folder, V10L10 before V10L21, each closed by a colon, the last
    // one too. Requested versions below carry the same closing colon.
    EXPECT_EQ(a.values["out1"], "10.10.805.0:10.21.400.0:");  // no uninstall list: no panel part
    EXPECT_EQ(a.values["out2"], "V10.10.805,V10.21.400");
    const std::string list = "10.10.805.0:10.21.400.0:";
    struct Case {
        std::string specified, installed;
        int result;
    };
    const Case cases[] = {{"10.21.500.0:", list, 1},
                          {"10.30.1.0:", list, 1},
                          {"10.21.400.0:,1.0.0.0", list + ",0.0.0.0", 1},
                          {"10.21.400.0:,1.0.0.0", list + ",1.0.0.0", -1},
                          {"10.21.300.0:", list, -1},
                          {"9.20.100.0:", list, -1},
                          {"8.0.0.0:", list, 0x800057},
                          {"", list, 0x800057},
                          {"10.21.500.0:", "", 1}};
    for (const Case& c : cases)
        EXPECT_EQ(Call("verprobetwain", "Versioncheck", {c.specified, c.installed, "0"}).result, c.result) << c.specified;
    Put("twain_32/Kvrscan32/V10L10/QCMSupport.ini", "[Support]\r\nLevel=2\r\n");
    Put("twain_32/Kvrscan32/V10L21/QCMSupport.ini", "[Support]\r\nLevel=2\r\n");
    EXPECT_EQ(Call("verprobetwain", "GetQCMSupportLevel").result, 3);
    // The two support files stay as they are; the V10L10 module alone goes from 10.10.805 to
    // 10.10.700. That takes the answer from 3 to 2, so it depends on the module's version as well
    // as on the Level lines.
    PutCopy("twain_32/Kvrscan32/V10L10/kvrtw32_V10L10.so", modules + "/version_10_10_700.so");
    EXPECT_EQ(Call("verprobetwain", "GetQCMSupportLevel").result, 2);
    // The installer-driven library exchanges the same through properties.
    a = Call("KVRVCheck", "getInstallVersion_WI", {}, {"OLDVERSION_STR=", "ISINSTALL_STR="});
    EXPECT_EQ(a.values["OLDVERSION_STR"], "10.10.700.0:10.21.400.0:");
    EXPECT_EQ(a.values["ISINSTALL_STR"], "");
    // The pair differs in the third part alone, 310 against 311, the smallest step that must count
    // as newer. The next call gives equal versions and the property stays empty, which stands for
    // no installation.
    a = Call("KVRVCheck", "Versioncheck_WI", {}, {"OLDVERSION_STR=10.21.310.0:", "NEWVERSION_STR=10.21.311.0:", "ISINSTALL_STR="});
    EXPECT_EQ(a.values["ISINSTALL_STR"], "1");
    a = Call("KVRVCheck", "Versioncheck_WI", {}, {"OLDVERSION_STR=10.21.310.0:", "NEWVERSION_STR=10.21.310.0:", "ISINSTALL_STR="});
    EXPECT_EQ(a.values["ISINSTALL_STR"], "");
    // The script's response file, beside the library.
    Put("setup/TWAIN-template.iss", "[Application]\r\n");
    const std::string response = JoinPath(test::MakeTempDir("iss"), "t.iss");
    EXPECT_EQ(Call("verprobetwain", "MakeIssFile", {"0", "0411", response}).result, 1);
    EXPECT_NE(test::ReadFile(response).find("Lang=0011"), std::string::npos);
}

TEST_F(TreeFiles, MiniDriverInstall) {
    // A line holds a number, a model and the levels it belongs to, divided by semicolons. ModelB
    // names V09L21 alone, so it is refused for level 10/21 although that level's INI file lists it
    // with 1.
    Put("twain_32/Kvrvondra/ISInstallScannerEx.id", "; scanners\r\n0,ModelA,V10L21;V10L30\r\n1,ModelB,V09L21\r\n");
    Put("twain_32/Kvrvondra/ISInstallScanner_V10L21.ini", "[SupportScanner]\r\nModelA=1\r\nModelB=1\r\n");
    Put("twain_32/Kvrvondra/ISInstallScanner_V10L30.ini", "[SupportScanner]\r\nModelA=1\r\n");
    struct Case {
        int id;
        int result;
        const char* name;
    };
    // A refused model and an unknown number both give 0, but the name tells them apart: number 1
    // still reports ModelB, while number 2 is past the list and reports nothing.
    for (const Case& c : {Case{0, 1, "ModelA"}, Case{1, 0, "ModelB"}, Case{2, 0, ""}}) {
        Answer a = Call("KvrMiniInst", "GetInstScannerInfo", {"10", "21", std::to_string(c.id), "0"});
        EXPECT_EQ(a.result, c.result) << c.id;
        EXPECT_EQ(a.values["out4"], c.name) << c.id;
    }
    Put("twain_32/Kvrscan32/KvrMiniSti.ini", "; none\r\n");
    EXPECT_EQ(Call("KvrMiniInst", "GetInstKvrStiInfo", {"1", "0"}).result, 1);  // no version: installed is 0
    Put("twain_32/Kvrscan32/KvrMiniSti.ini", "[Common]\r\nVersion=2\r\n");
    // The first argument is the offered version: 3 is newer than the installed 2 and gives 1, an
    // equal 2 gives 0.
    EXPECT_EQ(Call("KvrMiniInst", "GetInstKvrStiInfo", {"3", "0"}).result, 1);
    EXPECT_EQ(Call("KvrMiniInst", "GetInstKvrStiInfo", {"2", "0"}).result, 0);

    // The custom action, with a path provider of the test's own.
    const std::string work = test::MakeTempDir("mini");
    // The action is handed the support folder as a text, so the closing slash belongs to it. mini
    // and cab are the two targets and reach the path provider through the environment that the
    // started process inherits.
    const std::string support = work + "/support/", mini = work + "/kvrmini", cab = work + "/cab";
    fs::create_directories(mini);
    fs::create_directories(cab);
    ASSERT_TRUE(test::WriteFile(support + "kvrsrcpah.so", test::ReadFile(std::string(KORVANE_SETUP_TEST_MODULES) + "/kvrsrcpah.so")));
    ::chmod((support + "kvrsrcpah.so").c_str(), 0755);
    ASSERT_TRUE(test::WriteFile(support + "KvrMiniInst.so", test::ReadFile(At("setup/KvrMiniInst.so"))));
    ::chmod((support + "KvrMiniInst.so").c_str(), 0755);
    // Three versions meet here: 2 is installed, 3 is passed to the action and 5 stands in this
    // file. Keeping them different shows which one is used where.
    ASSERT_TRUE(test::WriteFile(support + "KvrMiniSti.ini", "[Common]\r\nVersion=5\r\n"));
    // The staging folder holds one part per target: KVRWIAPATH goes to the mini-driver folder,
    // KVRCABPATH to the cab folder, and a model's kvrmini folder follows if the model belongs to
    // the level. deeper/skip.dll checks that sub-folders are not descended into.
    ASSERT_TRUE(test::WriteFile(mini + "/temp/KVRWIA/KVRWIAPATH/wia.dll", "wia"));
    ASSERT_TRUE(test::WriteFile(mini + "/temp/KVRWIA/KVRWIAPATH/deeper/skip.dll", "no"));
    ASSERT_TRUE(test::WriteFile(mini + "/temp/KVRSTI/KVRCABPATH/sti.cab", "cab"));
    ASSERT_TRUE(test::WriteFile(mini + "/temp/ModelA/kvrmini/a.dll", "a"));
    ASSERT_TRUE(test::WriteFile(mini + "/temp/ModelB/kvrmini/b.dll", "b"));
    ::setenv("KVR_TEST_MINI", mini.c_str(), 1);
    ::setenv("KVR_TEST_CAB", cab.c_str(), 1);
    // The four values arrive as one text divided by '?': version 10, level 21, still-image version
    // 3 and the support folder.
    Answer a = Call("KvrCustom", "KvrMiniInstallCustom_WIDef", {}, {"CustomActionData=10?21?3?" + support});
    EXPECT_EQ(a.result, 0) << a.output;
    EXPECT_EQ(test::ReadFile(mini + "/wia.dll"), "wia");
    EXPECT_FALSE(fs::exists(mini + "/skip.dll"));
    EXPECT_EQ(test::ReadFile(cab + "/sti.cab"), "cab");  // 3 is newer than the installed 2
    EXPECT_EQ(test::ReadFile(mini + "/a.dll"), "a");
    EXPECT_FALSE(fs::exists(mini + "/b.dll"));  // ModelB is not of this level
    EXPECT_FALSE(fs::exists(mini + "/temp"));   // the staging folder is consumed
    // The passed 3 decides that an update is due, but the file from the support folder is what
    // gets installed, hence 5 and not 3.
    EXPECT_NE(test::ReadFile(At("twain_32/Kvrscan32/KvrMiniSti.ini")).find("Version=5"), std::string::npos);
    // The installer's form reads the same four values from properties named
    // with the package's suffix; names without it are not this package's.
    const std::string suffix = ".5C1E7A20_3B94_4F6D_8A21_9E0B6C4D2F17";
    ASSERT_TRUE(test::WriteFile(mini + "/temp/ModelA/kvrmini/a2.dll", "a2"));
    a = Call("KvrCustom", "KvrMiniInstallCustom_WI", {},
             {"TWAINVER_STR=10", "TWAINLEVEL_STR=21", "KVRSTIVER_STR=3", "SUPPORTDIR_STR=" + support});
    // The result is 0 whether or not anything was copied, so the presence of a2.dll is what tells
    // the two calls apart.
    EXPECT_EQ(a.result, 0) << a.output;
    EXPECT_FALSE(fs::exists(mini + "/a2.dll"));
    // Written again so that the second call finds the same staging folder, whatever the first one
    // did with it.
    ASSERT_TRUE(test::WriteFile(mini + "/temp/ModelA/kvrmini/a2.dll", "a2"));
    a = Call("KvrCustom", "KvrMiniInstallCustom_WI", {},
             {"TWAINVER_STR" + suffix + "=10", "TWAINLEVEL_STR" + suffix + "=21", "KVRSTIVER_STR" + suffix + "=3",
              "SUPPORTDIR_STR" + suffix + "=" + support});
    EXPECT_EQ(a.result, 0) << a.output;
    EXPECT_EQ(test::ReadFile(mini + "/a2.dll"), "a2");
    EXPECT_FALSE(fs::exists(mini + "/temp"));
    // Without its path provider it copies nothing.
    fs::remove(support + "kvrsrcpah.so");
    EXPECT_EQ(Call("KvrCustom", "KvrMiniInstallCustom", {"10", "21", "3", support}).result, 0);
    ::unsetenv("KVR_TEST_MINI");
    ::unsetenv("KVR_TEST_CAB");
    // Moving modules leaves sub-folders where they are.
    const std::string from = work + "/from/", to = work + "/to/";
    ASSERT_TRUE(test::WriteFile(from + "m.dll", "m"));
    ASSERT_TRUE(test::WriteFile(from + "sub/n.dll", "n"));
    fs::create_directories(to);
    EXPECT_EQ(Call("KvrMiniInst", "MoveModulesEX", {from, to}).result, 1);
    EXPECT_TRUE(fs::exists(to + "m.dll"));
    EXPECT_TRUE(fs::exists(from + "sub/n.dll"));
    // A source folder that does not exist gives 0, not an error code.
    EXPECT_EQ(Call("KvrMiniInst", "MoveModulesEX", {work + "/none/", to}).result, 0);
}

TEST_F(TreeFiles, SmallCustomActions) {
    // A folder everybody may write to; an existing one is left as it is.
    const std::string folder = test::MakeTempDir("mk") + "/a/b";
    EXPECT_EQ(Call("mkdirall", "mkdirallAccess", {folder}).result, 0);
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    // The mask drops the file type and leaves the permission bits. 0777 also shows that the
    // process's umask did not narrow the new folder.
    EXPECT_EQ(st.st_mode & 0777, 0777u);
    // 183 is ERROR_ALREADY_EXISTS, which tells a caller that the folder was there before.
    EXPECT_EQ(Call("mkdirall", "mkdirallAccess", {folder}).result, 183);
    EXPECT_EQ(Call("mkdirall", "mkdirallAccess_WI", {}, {"CREATEPATH_STR=" + folder + "/c"}).result, 0);
    EXPECT_TRUE(fs::is_directory(folder + "/c"));
    // The processor of this machine has MMX and conditional moves.
    EXPECT_EQ(Call("cpuprobe", "CheckCPU").result, 1);
    EXPECT_EQ(Call("cpuprobe", "CheckCPU_WI", {}, {"MNDR_STR="}).values["MNDR_STR"], "1");
    EXPECT_EQ(Call("RztChkCpu", "rztcc_IsMMX").result, 1);
    EXPECT_EQ(Call("RztChkCpu", "rztcc_GetCPUInfo").result, 1);
    EXPECT_EQ(Call("KvrChkSti", "GetIcmDir", {}, {"ICM_DIR="}).values["ICM_DIR"], "/usr/share/color/icc");
    // There is no still-image service to start or stop.
    EXPECT_EQ(Call("stisvcctl", "StiSrv").result, -1);
    EXPECT_EQ(Call("stisvcctl", "StiSrv_Stop").result, -1);
    // Key access lists.
    EXPECT_EQ(Call("KVRTWSEC", "MnpKeySecurity", {"HKLM", "SOFTWARE\\T\\Missing", "1"}).result, 0);
    // 0x80070002 is the HRESULT form of ERROR_FILE_NOT_FOUND. With mode 1 the same missing key
    // passes as 0, so the mode decides whether absence is an error.
    EXPECT_EQ(static_cast<unsigned>(Call("KVRTWSEC", "MnpKeySecurity", {"HKLM", "SOFTWARE\\T\\Missing", "2"}).result), 0x80070002u);
    Value("SOFTWARE\\T\\Protected", "x", "1");
    EXPECT_EQ(Call("KVRTWSEC", "MnpKeySecurity", {"HKLM", "SOFTWARE\\T\\Protected", "2"}).result, 0);
    // Launch applications of the still-image service.
    const char* apps = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\StillImage\\Registered Applications";
    EXPECT_EQ(Call("Qelstievt", "gds_RegisterLaunchAPP", {"Korvane Panel", "/opt/panelapp"}).result, 0);
    EXPECT_EQ(RegReadString(HKEY_LOCAL_MACHINE, apps, "Korvane Panel", ""), "/opt/panelapp");
    EXPECT_EQ(Call("Qelstievt", "gds_UnRegisterLaunchAPP", {"Korvane Panel"}).result, 0);
    // The entry went with the first call, so the second fails with -1 and hands the system's error
    // code out through out2.
    Answer again = Call("Qelstievt", "gds_UnRegisterLaunchAPP", {"Korvane Panel"});
    EXPECT_EQ(again.result, -1);
    EXPECT_NE(again.values["out2"], "0");
    // OEM INF files named by the settings, from the mini-driver folder.
    Put("setup/KVROEMINF.ini", "[Env]\r\nMode=1\r\n[x86]\r\nNum=2\r\nInfName000=kvrmini.inf\r\nInfName001=missing.inf\r\n");
    Put("kvrmini/kvrmini.inf", "[Version]\r\nSignature=\"$Windows NT$\"\r\n");
    EXPECT_EQ(Call("KVROEMINF", "GetOemInfNum").result, 2);
    EXPECT_EQ(Call("KVROEMINF", "SetupOemInf", {"0"}).result, 1);
    // The file is registered under a numbered name of the oemN.inf kind, not as kvrmini.inf.
    EXPECT_TRUE(fs::exists(JoinPath(test::CurrentStateRoot(), "Windows/inf/oem0.inf")));
    EXPECT_EQ(Call("KVROEMINF", "SetupOemInf", {"1"}).result, 1);  // whatever the copy gave
    EXPECT_EQ(Call("KVROEMINF", "SetupOemInf", {"2"}).result, 0);
    // An index outside the list gives 2 in this form, where the direct call above gives 0.
    EXPECT_EQ(Call("KVROEMINF", "SetupOemInf_WI", {}, {"OEMINFNUM_STR.E8B6A3A0_BC8E_4e82_A83F_B09A01F270A5=5"}).result, 2);
    EXPECT_EQ(Call("KVROEMINF", "GetOemInfNum_WI", {}, {"OEMINFNUM_STR.E8B6A3A0_BC8E_4e82_A83F_B09A01F270A5="})
                  .values["OEMINFNUM_STR.E8B6A3A0_BC8E_4e82_A83F_B09A01F270A5"],
              "2");
    // Num is still 2, but Mode=0 switches the list off and the count becomes 0. Handling an empty
    // list then counts as success.
    Put("setup/KVROEMINF.ini", "[Env]\r\nMode=0\r\n[x86]\r\nNum=2\r\n");
    EXPECT_EQ(Call("KVROEMINF", "GetOemInfNum").result, 0);
    EXPECT_EQ(Call("KVROEMINF", "SetupOemInfAll").result, 1);
    // Language resource libraries of the system folder.
    Put("setup/copylangres.ini", "[DEVx86]\r\nDEV0001=kvrres\r\n[LANG11]\r\nLANG0001=0411\r\nLANGDEF=0409\r\n"
                                 "[LANG04]\r\nLANG0001=1004\r\nLANGDEF=0404\r\n");
    Put("system32/kvrres0409.so", "english");
    Put("system32/kvrres0804.so", "chinese");
    // The low byte of the language picks the section: 0x0411 uses LANG11 and 0x1004 uses LANG04.
    // In the first, 0411 is copied from the LANGDEF 0409. In the second, LANGDEF names 0404, for
    // which there is no library, and the copy is taken from 0804.
    EXPECT_EQ(Call("copylangres", "CopyLangRes", {"0x0411"}).result, 1);
    EXPECT_EQ(test::ReadFile(At("system32/kvrres0411.so")), "english");
    // The action made this file, so it is added by hand for TearDown to remove.
    made_.push_back(At("system32/kvrres0411.so"));
    EXPECT_EQ(Call("copylangres", "CopyLangRes", {"0x1004"}).result, 1);
    EXPECT_EQ(test::ReadFile(At("system32/kvrres1004.so")), "chinese");  // 1004 is made from 0804
    made_.push_back(At("system32/kvrres1004.so"));
    EXPECT_EQ(Call("copylangres", "CopyLangRes_WIDef", {}, {"CustomActionData=:JA.MST"}).result, 0);
    // A folder opened to everyone, with what it holds.
    const std::string open = test::MakeTempDir("acl");
    ASSERT_TRUE(test::WriteFile(open + "/inner/file.txt", "x"));
    ::chmod((open + "/inner/file.txt").c_str(), 0600);
    EXPECT_EQ(Call("aclsetup", "SetAccEveryoneFullControlInherit", {open}).result, 1);
    ASSERT_EQ(::stat((open + "/inner/file.txt").c_str(), &st), 0);
    // Starting from 0600, the file gains read and write for everyone but no execute bit, so 0666
    // and not 0777.
    EXPECT_EQ(st.st_mode & 0777, 0666u);
    EXPECT_EQ(Call("aclsetup", "SetAccEveryoneFullControlInherit", {open + "/none"}).result, 0);
}

TEST_F(TreeFiles, ScannerRegistryCleanUp) {
    const std::string enumKey = "SYSTEM\\CurrentControlSet\\Enum\\";
    // Two entries belong to the maker, one by USB vendor id and one by SCSI vendor name. The other
    // two differ in just that part and must survive the removal.
    Value(enumKey + "USB\\VID_1F3C&PID_0200\\5&1", "x", "1");
    Value(enumKey + "USB\\VID_0000&PID_0001\\5&1", "x", "1");
    Value(enumKey + "SCSI\\Scanner&Ven_KORVANE&Prod_KV-2000&Rev_0100\\4&1", "x", "1");
    Value(enumKey + "SCSI\\Disk&Ven_OTHER&Prod_X\\4&1", "x", "1");
    const std::string classKey = "System\\CurrentControlSet\\Control\\Class\\{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}";
    // Lower case here, while the device keys use upper case: the match must not depend on case.
    Value(classKey + "\\0000", "MatchingDeviceId", "usb\\vid_1f3c&pid_0201");
    Value(classKey + "\\0001", "MatchingDeviceId", "USB\\VID_0000&PID_0001");
    Value("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\run", "KvrtwMonitor", "x");
    // On this system the full clean-up leaves the device keys alone.
    EXPECT_EQ(Call("KVRTWDEL", "CleanScannerReg", {"0"}).result, 1);
    EXPECT_EQ(RegReadString(HKEY_LOCAL_MACHINE, enumKey + "USB\\VID_1F3C&PID_0200\\5&1", "x", ""), "1");
    // The default "gone" comes back when the value is missing. Checks for a surviving value
    // compare with its real content instead.
    EXPECT_EQ(RegReadString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\run", "KvrtwMonitor", "gone"), "gone");
    EXPECT_EQ(Call("KVRTWDEL", "DelEnumXXXXKey", {"0"}).result, 1);
    EXPECT_EQ(RegReadString(HKEY_LOCAL_MACHINE, enumKey + "USB\\VID_1F3C&PID_0200\\5&1", "x", "gone"), "gone");
    EXPECT_EQ(RegReadString(HKEY_LOCAL_MACHINE, enumKey + "SCSI\\Scanner&Ven_KORVANE&Prod_KV-2000&Rev_0100\\4&1", "x", "gone"), "gone");
    EXPECT_EQ(RegReadString(HKEY_LOCAL_MACHINE, enumKey + "USB\\VID_0000&PID_0001\\5&1", "x", ""), "1");
    EXPECT_EQ(RegReadString(HKEY_LOCAL_MACHINE, enumKey + "SCSI\\Disk&Ven_OTHER&Prod_X\\4&1", "x", ""), "1");
    EXPECT_EQ(Call("KVRTWDEL", "DelImageXXXXKey", {"0"}).result, 1);
    EXPECT_EQ(RegReadString(HKEY_LOCAL_MACHINE, classKey + "\\0000", "MatchingDeviceId", "gone"), "gone");
    EXPECT_EQ(RegReadString(HKEY_LOCAL_MACHINE, classKey + "\\0001", "MatchingDeviceId", ""), "USB\\VID_0000&PID_0001");
    EXPECT_EQ(Call("KVRTWDEL", "RescanScanner", {"0"}).result, 0);
    EXPECT_EQ(Call("KVRTWDEL", "DelqelSetupInf", {"0"}).result, 0);
}

TEST_F(TreeFiles, OlderGenerationsRemoval) {
    // The older generation's data-source folder: configurations, data
    // sources (but kvrsi32.ds) and help indexes go; sub-folders stay.
    for (const char* f : {"a.cfg", "KVRTW0100.ds", "kvrsi32.ds", "help.gid", "keep.txt"})
        Put(std::string("twain_32/Kvrscan32/") + f, "x");
    EXPECT_EQ(Call("UninKvrtw", "UninstInitialize", {"0", "0", "1"}).result, 0);
    for (const char* f : {"a.cfg", "KVRTW0100.ds", "help.gid"}) EXPECT_FALSE(fs::exists(At(std::string("twain_32/Kvrscan32/") + f))) << f;
    EXPECT_TRUE(fs::exists(At("twain_32/Kvrscan32/kvrsi32.ds")));
    EXPECT_TRUE(fs::exists(At("twain_32/Kvrscan32/keep.txt")));
    // The test did not make this folder; it belongs to the installed tree and must outlast the
    // clean-up.
    EXPECT_TRUE(fs::is_directory(At("twain_32/Kvrscan32/Filters")));
    // The Zorq generation: its class registration and still-image entry,
    // its start-up value, its folder but for the last scan's record, its
    // setup-information files.
    const std::string clsid = "{2A7F3D10-94C2-4B6E-8E15-7C3B9D0A4F21}";
    Value("SOFTWARE\\Classes\\CLSID\\" + clsid + "\\InprocServer32", "", "zorqusd.dll");
    const std::string classKey = "System\\CurrentControlSet\\Control\\Class\\{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}";
    // The same class id as above but in lower case, which must still count as a match. Entry 0004
    // has another id and stays.
    Value(classKey + "\\0003", "USDClass", "{2a7f3d10-94c2-4b6e-8e15-7c3b9d0a4f21}");
    Value(classKey + "\\0004", "USDClass", "{00000000-0000-0000-0000-000000000000}");
    Value("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\run", "ZorqMonitor", "x");
    Put("twain_32/ZorqTwain/zorq.ds", "x");
    Put("twain_32/ZorqTwain/LASTSCAN.TXT", "x");
    // The section name marks this file as one of the Zorq generation, since its own name,
    // oem3.inf, says nothing about its origin. oem4.inf lacks that section and stays, while
    // oem3.PNF goes together with its INF file.
    ASSERT_TRUE(test::WriteFile(JoinPath(test::CurrentStateRoot(), "Windows/inf/oem3.inf"),
                                "[Version]\r\nSignature=x\r\n[Zorqasusd.Scanner]\r\nSubClass=StillImage\r\n"));
    ASSERT_TRUE(test::WriteFile(JoinPath(test::CurrentStateRoot(), "Windows/inf/oem3.PNF"), "x"));
    ASSERT_TRUE(test::WriteFile(JoinPath(test::CurrentStateRoot(), "Windows/inf/oem4.inf"), "[Version]\r\nSignature=x\r\n"));
    const Ran removal = RunProgram(StationProgram(), {"UninstZorq", "Message"});
    EXPECT_EQ(removal.exitCode, 0);
    // Written below HKEY_LOCAL_MACHINE and read through HKEY_CLASSES_ROOT, which shows
    // SOFTWARE\Classes.
    EXPECT_EQ(RegReadString(HKEY_CLASSES_ROOT, "CLSID\\" + clsid + "\\InprocServer32", "", "gone"), "gone");
    EXPECT_EQ(RegReadString(HKEY_LOCAL_MACHINE, classKey + "\\0003", "USDClass", "gone"), "gone");
    EXPECT_NE(RegReadString(HKEY_LOCAL_MACHINE, classKey + "\\0004", "USDClass", "gone"), "gone");
    EXPECT_EQ(RegReadString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\run", "ZorqMonitor", "gone"), "gone");
    EXPECT_FALSE(fs::exists(At("twain_32/ZorqTwain/zorq.ds")));
    EXPECT_TRUE(fs::exists(At("twain_32/ZorqTwain/LASTSCAN.TXT")));
    EXPECT_FALSE(fs::exists(JoinPath(test::CurrentStateRoot(), "Windows/inf/oem3.inf")));
    EXPECT_FALSE(fs::exists(JoinPath(test::CurrentStateRoot(), "Windows/inf/oem3.PNF")));
    EXPECT_TRUE(fs::exists(JoinPath(test::CurrentStateRoot(), "Windows/inf/oem4.inf")));
    // Asked first, told to restart after (the boxes answer themselves here).
    const std::string log = test::ReadFile(JoinPath(test::CurrentStateRoot(), "eventlog/ui.log"));
    EXPECT_NE(log.find("completely uninstall"), std::string::npos);
    EXPECT_NE(log.find("You must restart your computer"), std::string::npos);
    EXPECT_EQ(Call("UninKvrtw", "rztus_UninstKvr").result, 1);
    EXPECT_EQ(Call("UninKvrtw", "UninstCheckExecute", {"0"}).result, 1);
    EXPECT_EQ(Call("UninKvrtw", "UninstInitialize_WI", {}, {"UNINSTINITIAL_STR=1"}).result, 0);
}

TEST_F(TreeFiles, OlderGenerationUsersSettings) {
    // The profiles as the application-data folder shows them: the current
    // user's below <profiles>/<user>/, the others beside it.
    char user[256] = {};
    DWORD size = sizeof user;
    ASSERT_TRUE(GetUserNameA(user, &size));
    const std::string profiles = test::MakeTempDir("profiles") + "/Users/";
    // The other profiles are found by replacing the user's name in the path, at its first
    // occurrence. Were the user called "Users", the wrong part would be taken, so the test stops
    // here before it can mislead.
    ASSERT_EQ(profiles.find(user), std::string::npos) << "the user name must first occur as the profile's name";
    const std::string rest = "/state/AppData/Roaming/Korvane/kvrtwain/";
    const std::string mine = profiles + user + rest, other = profiles + "alice" + rest, hidden = profiles + ".skel" + rest;
    for (const std::string& f : {mine + "kvrtw.ini", mine + "kvrtwScan.ini", other + "kvrtw.ini", other + "notes.txt",
                                 hidden + "kvrtw.ini"})
        ASSERT_TRUE(test::WriteFile(f, "x"));
    fs::create_directories(profiles + "bob/state");  // no settings folder: skipped
    // The root is moved into the current user's profile so that its application data folder is the
    // one in mine. The old root is put back right after the second call, before the expectations,
    // as the variable belongs to the whole test process.
    const std::string saved = test::CurrentStateRoot();
    ::setenv("KORVANE_ROOT", (profiles + user + "/state").c_str(), 1);
    // Mode 1 cleans the data-source folder only.
    Answer a = Call("UninKvrtw", "UninstInitialize", {"0", "0", "1"});
    EXPECT_EQ(a.result, 0) << a.output;
    EXPECT_TRUE(fs::exists(mine + "kvrtw.ini"));
    // Mode 0 goes on to the users' settings, which the call with mode 1 left alone.
    a = Call("UninKvrtw", "UninstInitialize", {"0", "0", "0"});
    ::setenv("KORVANE_ROOT", saved.c_str(), 1);
    EXPECT_EQ(a.result, 0) << a.output;
    EXPECT_FALSE(fs::exists(mine));  // emptied, then removed
    EXPECT_FALSE(fs::exists(other + "kvrtw.ini"));
    EXPECT_TRUE(fs::exists(other + "notes.txt"));  // other files keep the folder
    EXPECT_TRUE(fs::exists(hidden + "kvrtw.ini"));  // names beginning with '.' are no profiles
    EXPECT_TRUE(fs::is_directory(profiles + "bob/state"));
}

TEST_F(TreeFiles, TheInstalledTreeCarriesTheActionsData) {
    // The installed INI file names the driver's product code; with the
    // driver found, the environment key is read, which the install step makes.
    const std::string code = "{0F2B4C7A-0000-4000-8000-000000000101}";
    Value(kUninstall + "\\" + code, "DisplayVersion", "1.7.0");
    // Removed so that the failure is certain first; the install step then has to create the key
    // for the same query to succeed.
    RegDeleteTree(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment");
    EXPECT_LT(Call("verprobeisis", "getInstallVersion").result, 0);
    ASSERT_EQ(RunProgram(SetupProgram("kvrsetup"), {"install"}).exitCode, 0);
    Answer a = Call("verprobeisis", "getInstallVersion");
    EXPECT_EQ(a.result, 2) << a.output;
    EXPECT_EQ(a.values["out1"], "1.7.0:" + code);
    EXPECT_EQ(a.values["out2"], "???");
    // The operation panel, by its name.
    Value(kUninstall + "\\{0F2B4C7A-0000-4000-8000-000000000003}", "DisplayName", "Dialvane");
    Value(kUninstall + "\\{0F2B4C7A-0000-4000-8000-000000000003}", "DisplayVersion", "2.0.0.0");
    a = Call("verprobeisis", "getInstallVersion");
    EXPECT_EQ(a.values["out1"], "1.7.0:" + code + ";2.0.0.0:Dialvane");
    EXPECT_EQ(Call("verprobeisis", "Versioncheck", {"1.8.0:" + code, a.values["out1"], "0"}).result, 1);
    EXPECT_EQ(Call("verprobeisis", "GetQCMSupportLevel").result, 0);  // no support-level file
    // The barcode option, by its record.
    EXPECT_EQ(Call("verprobebar", "getInstallVersion").result, 1);
    // The registry path comes from the installed INI file, unlike the made-up path in the barcode
    // test above, so this also checks that file.
    Value("SOFTWARE\\Korvane\\Vondra\\Barcode", "Version", "1.2.0");
    Value("SOFTWARE\\Korvane\\Vondra\\Barcode", "DisplayVersion", "1.2");
    a = Call("verprobebar", "getInstallVersion");
    EXPECT_EQ(a.result, 2) << a.output;
    EXPECT_EQ(a.values["out1"], "1.2.0");
    // The mini driver's scanners of this level, from 0 without gaps.
    struct Case {
        int id;
        int result;
        const char* name;
    };
    // Numbers 0 and 10 are the ends of the installed list and 11 is the first past it. A gap or a
    // moved entry would show in the name.
    for (const Case& c : {Case{0, 1, "SIMSCAN DX100"}, Case{10, 1, "SIMSCAN JV100"}, Case{11, 0, ""}}) {
        a = Call("KvrMiniInst", "GetInstScannerInfo", {"1", "7", std::to_string(c.id), "0"});
        EXPECT_EQ(a.result, c.result) << c.id << a.output;
        EXPECT_EQ(a.values["out4"], c.name) << c.id;
    }
    EXPECT_EQ(Call("KvrMiniInst", "GetInstScannerInfo", {"1", "8", "0", "0"}).result, 0);  // no such level
    // The installed version is 1, so an equal offer gives 0 and 2 is newer.
    EXPECT_EQ(Call("KvrMiniInst", "GetInstKvrStiInfo", {"1", "0"}).result, 0);  // installed: 1
    EXPECT_EQ(Call("KvrMiniInst", "GetInstKvrStiInfo", {"2", "0"}).result, 1);
    // No setup-information file to register; the language lists are there.
    EXPECT_EQ(Call("KVROEMINF", "GetOemInfNum").result, 0);
    EXPECT_EQ(Call("KVROEMINF", "SetupOemInfAll").result, 1);
    char from[16] = {};
    GetPrivateProfileString("LANG04", "LANGDEF", "", from, sizeof from, At("setup/copylangres.ini").c_str());
    EXPECT_STREQ(from, "0804");
    EXPECT_EQ(Call("copylangres", "CopyLangRes", {"0x0411"}).result, 1);
}

TEST_F(TreeFiles, TheInstallStepRemovesEarlierScannersAndChecksTheVersion) {
    const std::string enumKey = "SYSTEM\\CurrentControlSet\\Enum\\";
    const std::string classKey = "System\\CurrentControlSet\\Control\\Class\\{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}";
    // Leftovers of an earlier installation must be in place before the install step runs, since
    // its clean-up is what the checks below observe. Entry 0041 is another maker's and has to
    // survive.
    Value(enumKey + "USB\\VID_1F3C&PID_0200\\5&1", "x", "1");
    Value(enumKey + "SCSI\\Scanner&Ven_KORVANE&Prod_KV-2000&Rev_0100\\4&1", "x", "1");
    Value(classKey + "\\0040", "MatchingDeviceId", "usb\\vid_1f3c&pid_0201");
    Value(classKey + "\\0041", "MatchingDeviceId", "USB\\VID_0000&PID_0001");
    // An older generation of the driver, installed before: its data sources
    // and configurations, the Zorq generation's class registration and
    // data source.
    for (const char* f : {"a.cfg", "KVRTW0100.ds"}) Put(std::string("twain_32/Kvrscan32/") + f, "x");
    const std::string clsid = "{2A7F3D10-94C2-4B6E-8E15-7C3B9D0A4F21}";
    Value("SOFTWARE\\Classes\\CLSID\\" + clsid + "\\InprocServer32", "", "zorqusd.dll");
    Put("twain_32/ZorqTwain/zorq.ds", "x");
    Ran r = RunProgram(SetupProgram("kvrsetup"), {"install"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    for (const char* f : {"twain_32/Kvrscan32/a.cfg", "twain_32/Kvrscan32/KVRTW0100.ds", "twain_32/ZorqTwain/zorq.ds"})
        EXPECT_FALSE(fs::exists(At(f))) << f;
    EXPECT_EQ(RegReadString(HKEY_CLASSES_ROOT, "CLSID\\" + clsid + "\\InprocServer32", "", "gone"), "gone");
    EXPECT_EQ(RegReadString(HKEY_LOCAL_MACHINE, enumKey + "USB\\VID_1F3C&PID_0200\\5&1", "x", "gone"), "gone");
    EXPECT_EQ(RegReadString(HKEY_LOCAL_MACHINE, enumKey + "SCSI\\Scanner&Ven_KORVANE&Prod_KV-2000&Rev_0100\\4&1", "x", "gone"),
              "gone");
    EXPECT_EQ(RegReadString(HKEY_LOCAL_MACHINE, classKey + "\\0040", "MatchingDeviceId", "gone"), "gone");
    EXPECT_EQ(RegReadString(HKEY_LOCAL_MACHINE, classKey + "\\0041", "MatchingDeviceId", ""), "USB\\VID_0000&PID_0001");
    // The removed remains do not count as an installed product, because no product record was
    // there.
    EXPECT_NE(r.output.find("installed before: nothing of this family"), std::string::npos) << r.output;
    // The second run finds the record that the first one wrote, so it reports the package's own
    // version as already installed.
    r = RunProgram(SetupProgram("kvrsetup"), {"install"});
    EXPECT_NE(r.output.find(std::string("installed before: PD01:") + KORVANE_PACKAGE_VERSION), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("(the same or newer)"), std::string::npos) << r.output;
    // Setting the record back to 0.1.0 makes the same package look newer, which is how the upgrade
    // message is reached without a second package.
    Value("SOFTWARE\\Korvane\\Vondra\\Product", "InstallVersion", "0.1.0");
    r = RunProgram(SetupProgram("kvrsetup"), {"install"});
    EXPECT_NE(r.output.find("installed before: PD01:0.1.0"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("(older: this is an upgrade)"), std::string::npos) << r.output;
}

TEST_F(TreeFiles, SmallSetupPrograms) {
    // The device search path gets the mini-driver folder once.
    const std::string key = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
    const std::string folder = Tree() + "/kvrmini";
    // The entry ending in "2" begins with the very folder to be added. A search for the bare text
    // would take it as present and add nothing; entries have to be compared whole.
    Value(key, "DevicePath", (folder + "2;/other").c_str());
    EXPECT_EQ(RunProgram(SetupProgram("KvrStDP64"), {}).exitCode, 1);
    EXPECT_EQ(RegReadString(HKEY_LOCAL_MACHINE, key, "DevicePath", ""), folder + "2;/other;" + folder);
    // The second run gives the same exit code but leaves the path unchanged, so repeated
    // installation does not lengthen it.
    EXPECT_EQ(RunProgram(SetupProgram("KvrStDP64"), {}).exitCode, 1);
    EXPECT_EQ(RegReadString(HKEY_LOCAL_MACHINE, key, "DevicePath", ""), folder + "2;/other;" + folder);

    // The profile import runs the tool and hands back its exit code.
    EXPECT_EQ(RunProgram(SetupProgram("QCMprofimport"), {"Vondra"}).exitCode, 255);  // -1
    const std::string tool = JoinPath(test::CurrentStateRoot(), "Program Files/Drevin IP/Vondra/Profile/profimport");
    EXPECT_EQ(RunProgram(SetupProgram("QCMprofimport"), {"Vondra", "/tmp/p.kda"}).exitCode, 255);
    // The script leaves with 7 if its five arguments are exactly these and with 3 otherwise. The
    // expected 7 thus proves both the command line and that the tool's exit code is passed on.
    ASSERT_TRUE(test::WriteFile(tool, "#!/bin/sh\n[ \"$1 $2 $3 $4 $5\" = \"-a -m -z -f /tmp/p.kda\" ] && exit 7\nexit 3\n"));
    ::chmod(tool.c_str(), 0755);
    EXPECT_EQ(RunProgram(SetupProgram("QCMprofimport"), {"Vondra", "/tmp/p.kda"}).exitCode, 7);
    // The tool is in place by now, so this 255 comes from the name with a path step in it, not
    // from a missing program.
    EXPECT_EQ(RunProgram(SetupProgram("QCMprofimport"), {"../Vondra", "/tmp/p.kda"}).exitCode, 255);

    // The operation panel and the guide go with their shortcuts and records.
    Put("twain_32/Kvrscan32/Xqp/panelapp", "x");
    Put("twain_32/Kvrscan32/Xqp/usbenv.ini", "x");
    Put("twain_32/Kvrscan32/ZAV/fixguide", "x");
    const std::string menu = JoinPath(test::CurrentStateRoot(), "ProgramData/Microsoft/Windows/Start Menu/Programs");
    ASSERT_TRUE(test::WriteFile(menu + "/Utilvex/Dialvane.lnk", "x"));
    ASSERT_TRUE(test::WriteFile(menu + "/Utilvex/Other.lnk", "x"));
    ASSERT_TRUE(test::WriteFile(menu + "/Fixalon/Fixalon.lnk", "x"));
    // The value lies two levels below the Dialvane key, so it disappears only if the removal takes
    // the whole branch.
    Value(kUninstall + "\\Dialvane\\Sub\\Deeper", "x", "1");
    Value("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\run", "eventrelay_setup", "x");
    EXPECT_EQ(RunProgram(SetupProgram("panelremove"), {}).exitCode, 0);
    EXPECT_FALSE(fs::exists(At("twain_32/Kvrscan32/Xqp/panelapp")));
    EXPECT_FALSE(fs::exists(At("twain_32/Kvrscan32/ZAV")));
    EXPECT_FALSE(fs::exists(menu + "/Fixalon"));
    EXPECT_FALSE(fs::exists(menu + "/Utilvex/Dialvane.lnk"));
    EXPECT_TRUE(fs::exists(menu + "/Utilvex/Other.lnk"));  // the folder stays while not empty
    EXPECT_EQ(RegReadString(HKEY_LOCAL_MACHINE, kUninstall + "\\Dialvane\\Sub\\Deeper", "x", "gone"), "gone");
    EXPECT_EQ(RegReadString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\run", "eventrelay_setup", "gone"), "gone");

    // The still-image host stopper ends only the hosts of the image service.
    const std::string hosts = test::MakeTempDir("hosts");
    const std::string host = hosts + "/svchost.exe";
    ASSERT_TRUE(test::WriteFile(host, test::ReadFile(std::string(KORVANE_SETUP_TEST_MODULES) + "/setup_test_sleeper")));
    ::chmod(host.c_str(), 0755);
    // Both processes run the same program under the same file name and differ just in the group
    // after -k, so the stopper has to read the command line to choose.
    Background image(host, {"-k", "imgsvc"}), other(host, {"-k", "netsvcs"});
    // Both must be seen running first; otherwise a process that failed to start would pass as one
    // that was stopped.
    ASSERT_TRUE(image.Running() && other.Running());
    EXPECT_EQ(RunProgram(DriverFolder() + "/wiastop4vd", {}).exitCode, 1);
    // The process may end a little after the stopper returns, hence the wait. The other host is
    // checked afterwards, when the stopper's work is done.
    EXPECT_TRUE(Eventually([&] { return !image.Running(); }));
    EXPECT_TRUE(other.Running());
}

}  // namespace installed_actions_tests
