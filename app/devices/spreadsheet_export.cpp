/*
 * Turns a copied set of device records into an .xlsx workbook and passes the outcome to a
 * callback. StartSpreadsheetExport moves the job to a worker thread, ExportThreadProc runs it
 * there, and WriteDeviceSpreadsheet has the workbook written under a temporary name before
 * renaming it to the chosen path. The job has one owner at a time, so the worker reads the records
 * without a lock.
 */
#include "app/devices/spreadsheet_export.h"

#include <fcntl.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <optional>

#include "app/devices/device_maintenance.h"
#include "common/text.h"

namespace devices {

const char* const kSpreadsheetHeader[8] = {"Num",           "Model Name", "Name",
                                           "MAC Address",   "IP Address", "Wireless IP Address",
                                           "Zero Conf. IP", "FW Version"};

namespace {

// Every cell holds text; an empty value leaves its cell empty.
lxw_error WriteText(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t column, const std::string& text) {
    if (text.empty()) return LXW_NO_ERROR;
    return worksheet_write_string(sheet, row, column, text.c_str(), nullptr);
}

// A new empty file beside path (mode 0666 less the umask, as the workbook's
// own would be); its name, or nothing when none could be made.
std::optional<std::string> MakeFileBeside(const std::string& path) {
    // The process id keeps the names of two running programs apart, the atomic counter those of
    // two exports in one program.
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name =
            path + ".part-" + std::to_string(getpid()) + "-" + std::to_string(counter.fetch_add(1));
        // O_EXCL makes open fail on a name that exists, so a leftover part file is not
        // overwritten. That failure (EEXIST) is worth another name; others, such as a missing
        // folder, end the search at once.
        const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            close(fd);
            return name;
        }
        if (errno != EEXIST) return std::nullopt;
    }
    return std::nullopt;
}

bool WriteWorkbook(const ExportJob& job, const std::string& file, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    lxw_workbook* book = workbook_new(file.c_str());
    if (!book) return fail("the workbook could not be made");
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    if (!sheet) {
        // workbook_close also frees the workbook, so this early way out needs it too.
        workbook_close(book);
        return fail("the worksheet could not be made");
    }
    lxw_error status = LXW_NO_ERROR;
    for (lxw_col_t c = 0; c < 8 && status == LXW_NO_ERROR; ++c)
        status = WriteText(sheet, 0, c, kSpreadsheetHeader[c]);
    lxw_row_t row = 1;
    for (const DeviceCommonInfo& d : job.records) {
        if (status != LXW_NO_ERROR) break;
        // Row 0 is the header, so row doubles as the device's number in the first column. Rows
        // count from zero and LXW_ROW_MAX is 1048576, which leaves room for 1048575 devices.
        if (row >= LXW_ROW_MAX) {
            status = LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE;
            break;
        }
        const std::string cells[8] = {std::to_string(row),
                                      common::WideToUtf8(d.GetModelName()),
                                      common::WideToUtf8(d.GetName()),
                                      common::WideToUtf8(d.GetMacAddress()),
                                      common::WideToUtf8(d.GetAddress(0)),
                                      common::WideToUtf8(d.GetAddress(1)),
                                      common::WideToUtf8(d.GetAddress(2)),
                                      common::WideToUtf8(d.GetFirmwareVersion())};
        for (lxw_col_t c = 0; c < 8 && status == LXW_NO_ERROR; ++c)
            status = WriteText(sheet, row, c, cells[c]);
        ++row;
    }
    // Closing writes the file and frees the workbook, so it must run even after a cell has failed.
    // The cell's error is reported ahead of the closing one because it came first.
    lxw_error closed = workbook_close(book);
    if (status != LXW_NO_ERROR) return fail(lxw_strerror(status));
    if (closed != LXW_NO_ERROR) return fail(lxw_strerror(closed));
    return true;
}

}  // namespace

// The workbook goes to a file beside the chosen one and replaces it only when
// whole: a failed write leaves no file that looks whole and an earlier one as it was.
bool WriteDeviceSpreadsheet(const ExportJob& job, std::string* error) {
    if (job.path.empty()) {
        if (error) *error = "no file name";
        return false;
    }
    const std::optional<std::string> part = MakeFileBeside(job.path);
    if (!part) {
        if (error) *error = "no file could be made beside it";
        return false;
    }
    bool saved = WriteWorkbook(job, *part, error);
    // Both names lie in the same folder, so rename can swap the file in as one step, without
    // copying.
    if (saved && std::rename(part->c_str(), job.path.c_str()) != 0) {
        if (error) *error = "the workbook could not take the file's place";
        saved = false;
    }
    if (!saved) std::remove(part->c_str());
    return saved;
}

int ExportThreadProc(std::unique_ptr<ExportJob> job, const std::function<void(bool saved)>& done) {
    bool saved = job && WriteDeviceSpreadsheet(*job);
    // The records are freed before the callback runs. A null job reaches it as saved == false.
    job.reset();
    if (done) done(saved);
    return 1;
}

bool StartSpreadsheetExport(std::unique_ptr<ExportJob> job, std::function<void(bool saved)> done,
                            WorkerThreads& workers) {
    // A lambda that holds a unique_ptr cannot be copied, and a std::function accepts copyable
    // callables only; the shared_ptr around it makes the closure copyable. Running the closure
    // moves the job out, so a second run would find it null.
    auto shared = std::make_shared<std::unique_ptr<ExportJob>>(std::move(job));
    return workers.Start([shared, done = std::move(done)](const std::atomic<bool>&) {
        ExportThreadProc(std::move(*shared), done);
    });
}

// Built on the first call, which C++ guards against concurrent callers, and destroyed when the
// program exits.
WorkerThreads& ExportWorkers() {
    static WorkerThreads workers;
    return workers;
}

}  // namespace devices
