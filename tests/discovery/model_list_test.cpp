/*
 * Checks how a DiscoveryModelList is loaded from an XML file and how it then maps a camera model
 * to the name of its model type. The tests write documents into temporary folders, load them
 * directly or through LoadModelList, and query the result; the shared constants hold a type part
 * and a camera part that can be joined in either order. LoadModelList prefers the shared data
 * folder and falls back to the program's folder, so several tests give the two files different
 * answers to tell which was read. A loaded list keeps its content until Clear, so a test that
 * needs another file uses a new list.
 */
#include "discovery/model_list.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "tests/support/allocation_watch.h"
#include "tests/support/model_list_shape.h"
#include "tests/support/process.h"

namespace model_list_test {

using scoutline::DiscoveryModelList;

// T1 is listed twice so that a lookup shows which entry counts: Pardeen for the first, Wistra for
// the last.
const char kTypes[] = R"(<Class><ModelTypeList>
  <Type id="T1"><Name>Pardeen</Name><FriendlyName>Third</FriendlyName><PTZ ver="2"/></Type>
  <Type id="T2"><Name>Ostrel</Name></Type>
  <Type id="T1"><Name>Wistra</Name></Type>
</ModelTypeList><CameraTypeList><C id="box"/></CameraTypeList></Class>)";

// VX-100 appears under T1 and then T2, so Pardeen means the first camera was used and Ostrel the
// second. T9 has no entry among the types.
const char kCameras[] = R"(<Cameras>
  <Camera id="1"><ModelType>T1</ModelType><Model name="VX-100"><Alias id="a" name="VX100"/></Model></Camera>
  <Camera id="2"><ModelType>T2</ModelType><Model name="VX-100"/></Camera>
  <x:Camera id="3"><x:ModelType>T2</x:ModelType><x:Model name="VX-200"/></x:Camera>
  <Camera id="4"><ModelType>T9</ModelType><Model name="VX-300"/></Camera>
  <Other id="5"><ModelType>T2</ModelType><Model name="VX-400"/></Other>
</Cameras>)";

// Binds the x prefix that one camera uses. The body goes last and unchanged, so the caller decides
// whether types or cameras come first.
std::string Document(const std::string& body) {
    return "<?xml version=\"1.0\"?><ModelList xmlns:x=\"urn:x\"><Customer><Name>Acme</Name></Customer>"
           "<Device><Onvif enable=\"1\"/></Device>" +
           body + "</ModelList>";
}

// Widens byte by byte, which is right only for ASCII; a path with other characters would come out
// wrong.
std::wstring ModelWide(const std::string& s) {
    return std::wstring(s.begin(), s.end());
}

// A model list whose customer name nests 100,000 elements deep loads
// without exhausting the stack, its text gathered in document order.
TEST(DiscoveryModelList, DeeplyNestedTextLoads) {
    constexpr int kLevels = 100000;
    std::string name;
    for (int i = 0; i < kLevels; ++i)
        name += "<n>";
    name += "Deep";
    for (int i = 0; i < kLevels; ++i)
        name += "</n>";
    testsupport::TempDir dir;
    testsupport::WriteFile(dir.File("ModelList.xml"),
                           "<?xml version=\"1.0\"?><ModelList><Customer><Name>Acme " + name +
                               "</Name></Customer>" + kTypes + kCameras + "</ModelList>");
    DiscoveryModelList list;
    ASSERT_TRUE(list.Load(ModelWide(dir.File("ModelList.xml"))));
    // "Acme " lies directly in Name and "Deep" 100,000 levels below it, so the joined value shows
    // that both were read, in order.
    EXPECT_EQ(list.CustomerName(), L"Acme Deep");
    EXPECT_EQ(list.GetModelTypeName(L"VX-100"), L"Pardeen");
}

// A model type named by a hundred cameras is kept once: its megabyte Name once cost 400 MB to load.
TEST(DiscoveryModelList, AModelTypeNamedByManyCamerasIsKeptOnce) {
    testsupport::TempDir dir;
    const std::string text = testsupport::OneTypeManyCameras(100, 1000000);
    testsupport::WriteFile(dir.File("ModelList.xml"), text);
    // The file, its document and the Name as wide text, with room to spare.
    const size_t most = 32 * text.size();
    DiscoveryModelList list;
    // Created after the text is built and written, so those allocations come before the measured
    // stretch.
    const testsupport::AllocationWatch watch;
    ASSERT_TRUE(list.Load(ModelWide(dir.File("ModelList.xml"))));
    if (watch.MeasuresHeap()) {
        // One copy per camera would take 100 x 1,000,000 x 4 bytes = 400 MB, as wchar_t has four
        // bytes on Linux; the limit here is about 32 MB.
        EXPECT_LT(watch.PeakGrowth(), most);
    }
    // The document is about a million bytes in all, so the Name is somewhat shorter. M99 is the
    // last of the hundred cameras, which count from M0.
    EXPECT_GT(list.GetModelTypeName(L"M99").size(), 990000u);
    EXPECT_EQ(list.GetModelTypeName(L"M0"), list.GetModelTypeName(L"M99"));
}

// The largest list it takes loads; a byte more is one that does not load, so the next place is tried.
TEST(DiscoveryModelList, AListPastTheLimitDoesNotLoad) {
    testsupport::TempDir shared, program;
    // mkdir makes one level per call, so the parent has to come first.
    mkdir((shared.Path() + "/BVSorvanta").c_str(), 0700);
    mkdir((shared.Path() + "/BVSorvanta/Shared").c_str(), 0700);
    const std::string sharedFile = shared.Path() + "/BVSorvanta/Shared/ModelList.xml";
    testsupport::WriteFile(program.File("ModelList.xml"), Document(std::string(kTypes) + kCameras));
    for (const size_t bytes : {scoutline::kMaxModelListBytes, scoutline::kMaxModelListBytes + 1}) {
        SCOPED_TRACE(bytes);
        testsupport::WriteFile(sharedFile, testsupport::OneTypeManyCameras(10, bytes));
        // A new list for each size: one that is already loaded would keep its first file and not
        // read the second.
        DiscoveryModelList list;
        scoutline::LoadModelList(list, shared.Path(), program.Path());
        const bool taken = bytes <= scoutline::kMaxModelListBytes;
        EXPECT_EQ(list.Path(), ModelWide(taken ? sharedFile : program.File("ModelList.xml")));
        // VX-100 is only in the program's file and M9 only in the shared one, so the two lookups
        // show whose content was loaded, not just whose path was kept.
        EXPECT_EQ(list.GetModelTypeName(L"VX-100"), taken ? L"" : L"Pardeen");
        EXPECT_EQ(list.GetModelTypeName(L"M9").empty(), !taken);
    }
}

TEST(DiscoveryModelList, LooksUpTheModelTypeName) {
    testsupport::TempDir dir;
    testsupport::WriteFile(dir.File("ModelList.xml"), Document(std::string(kTypes) + kCameras));
    DiscoveryModelList list;
    ASSERT_TRUE(list.Load(ModelWide(dir.File("ModelList.xml"))));
    EXPECT_TRUE(list.Loaded());
    struct Case {
        const wchar_t* model;
        const wchar_t* type;
    } cases[] = {
        {L"VX-100", L"Pardeen"},  // the first camera of a model and the first type of an id win
        {L"VX-200", L"Ostrel"},   // prefixed names read like plain ones
        {L"VX-300", L""},         // model type not listed
        {L"VX-400", L""},         // not a Camera element
        {L"vx-100", L""},         // exact comparison
        {L"VX-100 ", L""},       {L"VX100", L""},  // aliases are not looked up
    };
    for (const Case& c : cases)
        EXPECT_EQ(list.GetModelTypeName(c.model), c.type) << c.model;
    EXPECT_EQ(list.CustomerName(), L"Acme");
    EXPECT_EQ(list.OnvifEnable(), 1);
}

TEST(DiscoveryModelList, ModelTypesMustComeBeforeTheCameras) {
    testsupport::TempDir dir;
    // The same content as in the lookup test with its halves swapped. The load still succeeds and
    // only the type name is lost, so the order of the parts matters to whoever writes the file.
    testsupport::WriteFile(dir.File("a.xml"), Document(std::string(kCameras) + kTypes));
    DiscoveryModelList list;
    ASSERT_TRUE(list.Load(ModelWide(dir.File("a.xml"))));
    EXPECT_EQ(list.GetModelTypeName(L"VX-100"), L"");
}

TEST(DiscoveryModelList, BadFilesLeaveItEmptyAndASecondLoadReadsNothing) {
    testsupport::TempDir dir;
    testsupport::WriteFile(dir.File("bad.xml"), "<ModelList><Cameras>");
    DiscoveryModelList list;
    // Unclosed elements and a missing file both fail, and neither may stop the same list from
    // loading a good file afterwards.
    EXPECT_FALSE(list.Load(ModelWide(dir.File("bad.xml"))));
    EXPECT_FALSE(list.Load(ModelWide(dir.File("missing.xml"))));
    EXPECT_FALSE(list.Loaded());

    testsupport::WriteFile(dir.File("good.xml"), Document(std::string(kTypes) + kCameras));
    ASSERT_TRUE(list.Load(ModelWide(dir.File("good.xml"))));
    testsupport::WriteFile(dir.File("other.xml"), Document(kTypes));
    // True means that a list is present, not that this file was read. other.xml has no cameras, so
    // the lookup below would come back empty if it had replaced good.xml.
    EXPECT_TRUE(list.Load(ModelWide(dir.File("other.xml"))));
    EXPECT_EQ(list.Path(), ModelWide(dir.File("good.xml")));
    EXPECT_EQ(list.GetModelTypeName(L"VX-100"), L"Pardeen");
    list.Clear();
    EXPECT_FALSE(list.Loaded());
    EXPECT_EQ(list.GetModelTypeName(L"VX-100"), L"");
}

TEST(DiscoveryModelList, SharedDataFolderFirstThenBesideTheProgram) {
    testsupport::TempDir shared, program;
    std::string sharedFile = shared.Path() + "/BVSorvanta/Shared/ModelList.xml";
    // Here VX-100 has type T2, while kCameras gives it T1 first: Ostrel therefore means the
    // program's file and Pardeen the shared one.
    testsupport::WriteFile(program.File("ModelList.xml"),
                           Document(std::string(kTypes) + "<Cameras><Camera><ModelType>T2</ModelType>"
                                                          "<Model name=\"VX-100\"/></Camera></Cameras>"));
    {
        DiscoveryModelList list;
        scoutline::LoadModelList(list, shared.Path(), program.Path());
        EXPECT_EQ(list.GetModelTypeName(L"VX-100"), L"Ostrel");
        EXPECT_EQ(list.Path(), ModelWide(program.File("ModelList.xml")));
    }
    // The program's file stays in place, so from here on both exist and the shared one has to win.
    mkdir((shared.Path() + "/BVSorvanta").c_str(), 0700);
    mkdir((shared.Path() + "/BVSorvanta/Shared").c_str(), 0700);
    testsupport::WriteFile(sharedFile, Document(std::string(kTypes) + kCameras));
    {
        DiscoveryModelList list;
        scoutline::LoadModelList(list, shared.Path(), program.Path());
        EXPECT_EQ(list.GetModelTypeName(L"VX-100"), L"Pardeen");
        EXPECT_EQ(list.Path(), ModelWide(sharedFile));
    }
    {
        DiscoveryModelList list;
        scoutline::LoadModelList(list, "", "");
        EXPECT_FALSE(list.Loaded());
    }
}

TEST(DiscoveryModelList, FoldersComeFromXdgAndTheExecutable) {
    // Copied into a string because setenv may invalidate the pointer getenv returned. The separate
    // flag keeps a variable that was unset apart from one set to nothing, so the former can be
    // unset again.
    std::string saved = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
    bool had = std::getenv("XDG_DATA_HOME") != nullptr;
    std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("XDG_DATA_HOME", "/srv/data", 1);
    EXPECT_EQ(scoutline::SharedDataFolder(), "/srv/data");
    setenv("XDG_DATA_HOME", "relative", 1);  // not absolute: ignored, as XDG says
    setenv("HOME", "/home/tester", 1);
    EXPECT_EQ(scoutline::SharedDataFolder(), "/home/tester/.local/share");
    if (had) {
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    } else {
        unsetenv("XDG_DATA_HOME");
    }
    setenv("HOME", home.c_str(), 1);
    std::string folder = scoutline::ProgramFolder();
    ASSERT_FALSE(folder.empty());
    struct stat info {};
    // glibc sets this name to the last part of argv[0], so finding it in the folder shows that the
    // folder is the one holding the test program.
    EXPECT_EQ(stat((folder + "/" + program_invocation_short_name).c_str(), &info), 0) << folder;
}

}  // namespace model_list_test
