// The spreadsheet export, read back with Python's zipfile and the sheet XML.

#include "app/devices/spreadsheet_export.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <sstream>
#include <string>

#include "app/devices/device_maintenance.h"
#include "tests/support/netns.h"
#include "tests/support/process.h"
#include "tests/support/workbook_cells.h"

namespace spreadsheet_export_test {

using devices::DeviceCommonInfo;
using devices::ExportJob;

// Writes device records to a workbook and reads it back as a map from cell reference to text, in
// which an omitted cell has no entry. The first tests call the writer directly and check the
// header, the row numbers and the left-out cells; the last one runs it on worker threads and
// checks what the callbacks receive.
DeviceCommonInfo Device(const std::wstring& model, const std::wstring& name, const std::wstring& mac,
                        const std::wstring& wired, const std::wstring& wireless, const std::wstring& zeroconf,
                        const std::wstring& fw) {
    DeviceCommonInfo d;
    d.modelName = model;
    // The shown name differs from the model name, so column B reveals which one is exported:
    // VX-100, not "shown VX-100".
    d.displayModelName = L"shown " + model;
    d.name = name;
    d.SetMacAddress(mac);
    // This order of addresses is what puts them into columns E, F and G.
    d.addresses = {wired, wireless, zeroconf};
    d.firmwareVersion = fw;
    return d;
}

class SpreadsheetExport : public ::testing::Test {
protected:
    std::map<std::string, std::string> ReadBack(const std::string& path) {
        return testsupport::WorkbookCells(path, dir_);
    }

    testsupport::TempDir dir_;
};

TEST_F(SpreadsheetExport, HeaderAndOneRowOfTextsPerDevice) {
    ExportJob job;
    job.path = dir_.File("devices.xlsx");
    job.records = {
        Device(L"VX-100", L"Lobby", L"00:C7:F2:00:00:01", L"10.0.0.1", L"", L"169.254.0.1", L"2.4.1"),
        Device(L"VX-200", L"Kamera Süd 東", L"00:C7:F2:00:00:02", L"10.0.0.2", L"10.1.0.2", L"", L"1.0"),
        Device(L"QV-7101", L"", L"00:C7:F2:00:00:03", L"10.0.0.3", L"", L"", L""),
    };
    std::string error;
    ASSERT_TRUE(devices::WriteDeviceSpreadsheet(job, &error)) << error;
    std::map<std::string, std::string> cells = ReadBack(job.path);

    // The maps are compared whole, so a surplus cell such as F2 or C4 fails as well. The first
    // record has number 1 and sits in row 2. The literal in C3 is split because the d would
    // otherwise be read as part of the hex escape.
    const std::map<std::string, std::string> expected = {
        {"A1", "Num"},
        {"B1", "Model Name"},
        {"C1", "Name"},
        {"D1", "MAC Address"},
        {"E1", "IP Address"},
        {"F1", "Wireless IP Address"},
        {"G1", "Zero Conf. IP"},
        {"H1", "FW Version"},
        {"A2", "1"},
        {"B2", "VX-100"},
        {"C2", "Lobby"},
        {"D2", "00:C7:F2:00:00:01"},
        {"E2", "10.0.0.1"},
        {"G2", "169.254.0.1"},
        {"H2", "2.4.1"},
        {"A3", "2"},
        {"B3", "VX-200"},
        {"C3",
         "Kamera S\xC3\xBC"
         "d \xE6\x9D\xB1"},
        {"D3", "00:C7:F2:00:00:02"},
        {"E3", "10.0.0.2"},
        {"F3", "10.1.0.2"},
        {"H3", "1.0"},
        {"A4", "3"},
        {"B4", "QV-7101"},
        {"D4", "00:C7:F2:00:00:03"},
        {"E4", "10.0.0.3"},
    };
    // Empty values leave their cells out; the number is text, as every cell.
    EXPECT_EQ(cells, expected);
}

TEST_F(SpreadsheetExport, GroupWithoutDevicesGivesTheHeaderOnly) {
    ExportJob job;
    job.path = dir_.File("empty.xlsx");
    ASSERT_TRUE(devices::WriteDeviceSpreadsheet(job));
    std::map<std::string, std::string> cells = ReadBack(job.path);
    // The count of eight, A1 to H1, is taken first, because the index operator below would insert
    // an absent key.
    EXPECT_EQ(cells.size(), 8u);
    EXPECT_EQ(cells["A1"], "Num");
    EXPECT_EQ(cells["H1"], "FW Version");
}

TEST_F(SpreadsheetExport, WorkerReportsWhetherTheFileWasSaved) {
    devices::WorkerThreads workers;
    // The value -1 means that the callback has not run, which keeps it apart from 0 for failed and
    // 1 for saved.
    std::atomic<int> saved{-1}, failed{-1};
    auto good = std::make_unique<ExportJob>();
    good->path = dir_.File("worker.xlsx");
    good->records = {Device(L"VX-100", L"A", L"00:C7:F2:00:00:01", L"10.0.0.1", L"", L"", L"1")};
    auto bad = std::make_unique<ExportJob>();
    bad->path = dir_.File("no-such-folder/worker.xlsx");
    ASSERT_TRUE(devices::StartSpreadsheetExport(
        std::move(good), [&](bool ok) { saved = ok; }, workers));
    // Starting succeeds although the folder does not exist; the failure arrives only through the
    // callback.
    ASSERT_TRUE(devices::StartSpreadsheetExport(
        std::move(bad), [&](bool ok) { failed = ok; }, workers));
    // Both callbacks write to locals of this test, so the workers must have finished before the
    // values are read.
    workers.JoinAll();
    EXPECT_EQ(saved.load(), 1);
    EXPECT_EQ(failed.load(), 0);
    EXPECT_EQ(ReadBack(dir_.File("worker.xlsx"))["C2"], "A");
}

}  // namespace spreadsheet_export_test
