// Reading ModelList.xml: document order, first entry wins, exact lookups.

#include <gtest/gtest.h>

#include <string>

#include "app/devices/model_list_db.h"
#include "tests/support/allocation_watch.h"
#include "tests/support/model_list_shape.h"
#include "tests/support/process.h"

namespace model_list_db_test {

using devices::ModelListDB;

// Checks how ModelListDB turns a model list in XML into lookups by model name. The fixture writes
// the XML to a temporary file, gives db_ the path and then loads it, in that order. Small
// hand-written lists cover duplicates, exact matching and element order, generated ones cover
// memory use and the size limit, and the last test reads the list in resources.
class ModelList : public ::testing::Test {
protected:
    // Goes through a file, unlike the ModelListDB method of the same name. Widening the path
    // character by character suits ASCII paths only. A failed load leaves just this helper, so the
    // calling test still runs on.
    void LoadText(const std::string& xml) {
        testsupport::WriteFile(dir_.File("ModelList.xml"), xml);
        std::string path = dir_.File("ModelList.xml");
        db_.SetPath(std::wstring(path.begin(), path.end()));
        ASSERT_EQ(db_.Load(), 1);
    }
    testsupport::TempDir dir_;
    ModelListDB db_;
};

// Holds two types with id 1 and a camera type listed twice, to show which duplicate counts. It is
// a complete Class element, so a test can place it before or after the cameras.
const char* kTypes =
    "<Class><ModelTypeList>"
    "<T id='1'><Name>Pardeen</Name><FriendlyName>Cam</FriendlyName><PTZ ver='2'/>"
    "<Stream><C ch='1'><S st='1' type='video' codec='H264' name='a'>main</S><S "
    "st='2'>sub</S></C></Stream></T>"
    "<T id='1'><Name>Wistra</Name></T>"
    "<T id='2'><Name>Quorrin2</Name></T>"
    "</ModelTypeList><CameraTypeList><x id='box'/><x id='box'/><x id='dome'/></CameraTypeList></Class>";

TEST_F(ModelList, FirstEntriesWinAndLookupsAreExact) {
    LoadText(
        std::string("<?xml version='1.0'?><Root><Customer><Name>First</Name></Customer>"
                    "<Customer><Name>Second</Name></Customer><Device><Onvif enable='1x'/></Device>") +
        kTypes +
        "<Cameras><Camera id='5'><ModelType>1</ModelType><Model name='VX-100'><v id='a' name='X'/></Model>"
        "<PTZ ver='3' enable='1'/></Camera>"
        "<Camera id='6'><ModelType>2</ModelType><Model name='VX-100'/></Camera>"
        "<Camera id='7'><ModelType>9</ModelType><Model name='Lost'/></Camera>"
        "<Camera id='8'><ModelType>1</ModelType><Model name='Own'/>"
        "<Stream><C ch='4'><S st='9'>own</S></C></Stream></Camera>"
        "<p:Camera xmlns:p='urn:x' id='9'><p:ModelType>2</p:ModelType><p:Model name='Prefixed'/></p:Camera>"
        "<NotCamera id='10'><ModelType>1</ModelType><Model name='Skipped'/></NotCamera>"
        "</Cameras></Root>");
    // The customer name is the exception to the first entry winning: the later element replaces
    // the earlier one.
    EXPECT_EQ(db_.CustomerName(), L"Second");
    // The attribute is "1x"; the leading digit is read and the rest ignored.
    EXPECT_EQ(db_.OnvifSwitch(), 1);
    // box, box and dome count as two, because a repeated id is not added again.
    EXPECT_EQ(db_.CameraTypeCount(), 2u);
    EXPECT_EQ(db_.GetModelType(L"VX-100"), L"Pardeen");  // first model type of id 1, first camera
    // Neither a difference in case nor a trailing space is forgiven.
    EXPECT_EQ(db_.GetModelType(L"vx-100"), L"");
    EXPECT_EQ(db_.GetModelType(L"VX-100 "), L"");
    // This camera names type 9, which is not in the list, so there is no name to return.
    EXPECT_EQ(db_.GetModelType(L"Lost"), L"");
    // The namespace prefix is ignored, so p:Camera counts as a Camera. The element name must
    // otherwise match in full, which leaves NotCamera out.
    EXPECT_EQ(db_.GetModelType(L"Prefixed"), L"Quorrin2");
    EXPECT_EQ(db_.GetModelType(L"Skipped"), L"");
    const devices::CameraEntry* vx = db_.FindCamera(L"VX-100");
    ASSERT_NE(vx, nullptr);
    EXPECT_EQ(vx->id, 5);
    // The camera's own PTZ version 3 takes precedence over version 2 of its type.
    EXPECT_EQ(vx->ptzVersion, 3);
    EXPECT_EQ(vx->variants.at(L"a"), L"X");
    // This camera has no Stream element, so it shows the one channel and two streams of its model
    // type.
    ASSERT_EQ(vx->Streams().size(), 1u);
    ASSERT_EQ(vx->Streams()[0].streams.size(), 2u);
    EXPECT_EQ(vx->Streams()[0].streams[0].codec, L"H264");
    EXPECT_EQ(vx->Streams()[0].streams[0].text, L"main");
    const devices::CameraEntry* own = db_.FindCamera(L"Own");
    ASSERT_NE(own, nullptr);
    // Streams of its own replace those of the type instead of adding to them: one channel, number
    // 4, and not channel 1 as well.
    ASSERT_EQ(own->Streams().size(), 1u);
    EXPECT_EQ(own->Streams()[0].channel, 4);
}

// A camera's type is looked up among the types read so far, so a Class element further down comes
// too late. The camera itself is still kept.
TEST_F(ModelList, CamerasBeforeClassHaveNoModelType) {
    LoadText(std::string("<Root><Cameras><Camera id='1'><ModelType>1</ModelType><Model name='VX-100'/>"
                         "</Camera></Cameras>") +
             kTypes + "</Root>");
    EXPECT_NE(db_.FindCamera(L"VX-100"), nullptr);
    EXPECT_EQ(db_.GetModelType(L"VX-100"), L"");
}

// Covers a path that does not exist and XML that ends before its elements are closed. Both give 0
// and leave nothing to look up.
TEST_F(ModelList, MissingOrBrokenFileLeavesItEmpty) {
    db_.SetPath(L"/nonexistent/ModelList.xml");
    EXPECT_EQ(db_.Load(), 0);
    EXPECT_FALSE(db_.IsLoaded());
    EXPECT_EQ(db_.GetModelType(L"VX-100"), L"");
    ModelListDB broken;
    EXPECT_EQ(broken.LoadText("<Root><Cameras>"), 0);
    EXPECT_EQ(broken.CameraCount(), 0u);
}

// A model type named by a hundred cameras is kept once: its megabyte Name once cost 400 MB to load.
TEST_F(ModelList, AModelTypeNamedByManyCamerasIsKeptOnce) {
    const std::string text = testsupport::OneTypeManyCameras(100, 1000000);
    testsupport::WriteFile(dir_.File("ModelList.xml"), text);
    const std::string path = dir_.File("ModelList.xml");
    db_.SetPath(std::wstring(path.begin(), path.end()));
    // The file, its document and the Name as wide text, with room to spare.
    const size_t most = 32 * text.size();
    // Created after the text and the path, directly before the load, so their memory is not
    // counted as growth.
    const testsupport::AllocationWatch watch;
    ASSERT_EQ(db_.Load(), 1);
    // Where the heap cannot be measured, only the memory limit is left out; the other checks still
    // run.
    if (watch.MeasuresHeap()) {
        EXPECT_LT(watch.PeakGrowth(), most);
    }
    EXPECT_EQ(db_.CameraCount(), 100u);
    // The million is the size of the whole text, so the Name is slightly shorter, after the markup
    // and a hundred cameras.
    EXPECT_GT(db_.GetModelType(L"M99").size(), 990000u);
    const devices::CameraEntry* first = db_.FindCamera(L"M0");
    const devices::CameraEntry* last = db_.FindCamera(L"M99");
    ASSERT_TRUE(first && last);
    EXPECT_EQ(first->modelType, last->modelType);
    EXPECT_EQ(first->ModelTypeKey(), db_.GetModelType(L"M0"));
}

// The largest list it takes loads; a byte more is refused whole, from a file or as text.
TEST(ModelListLimit, AListPastTheLimitIsRefused) {
    testsupport::TempDir dir;
    for (const size_t bytes : {devices::kMaxModelListBytes, devices::kMaxModelListBytes + 1}) {
        SCOPED_TRACE(bytes);
        const std::string text = testsupport::OneTypeManyCameras(10, bytes);
        // Makes sure the generated text lies exactly on the limit or one byte over; otherwise the
        // results below would not test the boundary.
        ASSERT_EQ(text.size(), bytes);
        testsupport::WriteFile(dir.File("ModelList.xml"), text);
        const std::string path = dir.File("ModelList.xml");
        const int expected = bytes <= devices::kMaxModelListBytes ? 1 : 0;
        ModelListDB fromFile, fromText;
        fromFile.SetPath(std::wstring(path.begin(), path.end()));
        EXPECT_EQ(fromFile.Load(), expected);
        EXPECT_EQ(fromText.LoadText(text.c_str()), expected);
        // A refused list leaves no cameras at all, not the part that would have fitted.
        EXPECT_EQ(fromFile.CameraCount(), expected ? 10u : 0u);
        EXPECT_EQ(fromFile.IsLoaded(), expected == 1);
    }
}

// Ties the list in resources to the keys expected here, so renaming a model or its type there
// means changing this table too.
TEST(ShippedModelList, CoversEveryFamilyAndTheNamedModels) {
    ModelListDB db;
    std::string path = testsupport::SourcePath("resources/ModelList.xml");
    db.SetPath(std::wstring(path.begin(), path.end()));
    ASSERT_EQ(db.Load(), 1);
    struct Case {
        const wchar_t* model;
        const wchar_t* key;
    };
    const Case cases[] = {
        {L"VE-1100", L"Wistra"},   {L"VX-100", L"Pardeen"},   {L"VX-102", L"Pardeen2"},
        {L"VX-104", L"Pardeen3"},  {L"VX-105", L"Ostrel"},    {L"QV-7101", L"Quorrin"},
        {L"QV-7102", L"Quorrin"},  {L"QV-7103", L"Quorrin"},  {L"QV-7201", L"Quorrin2"},
        {L"QV-7202", L"Quorrin2"}, {L"QV-7203", L"Quorrin2"}, {L"XY-100", L"Pardeen"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(db.GetModelType(c.model), c.key) << std::wstring(c.model).size();
    // Listed streams have a name to show and a path to put behind the device's host and port.
    size_t streams = 0;
    for (const wchar_t* model : {L"VE-1100", L"VX-100"}) {
        const devices::CameraEntry* camera = db.FindCamera(model);
        ASSERT_NE(camera, nullptr);
        for (const devices::ChannelStreams& channel : camera->Streams()) {
            for (const devices::StreamEntry& stream : channel.streams) {
                // Counted because the loops would pass without checking anything if the cameras
                // had no streams. The sum over both models must be 3.
                ++streams;
                EXPECT_FALSE(stream.name.empty());
                // An empty text yields an empty string here, so it fails the comparison without
                // throwing.
                EXPECT_EQ(stream.text.substr(0, 1), L"/");
            }
        }
    }
    EXPECT_EQ(streams, 3u);
}

}  // namespace model_list_db_test
