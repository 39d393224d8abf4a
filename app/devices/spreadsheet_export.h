#pragma once
// Writes the devices of a tree node to a spreadsheet workbook (.xlsx): one
// header row, then one row of texts per device, on a worker thread.

#include <functional>
#include <memory>
#include <string>

#include "app/devices/device_db.h"

namespace devices {

class WorkerThreads;

struct ExportJob {
    DeviceList records;  // copies, in tree order
    std::string path;    // used as given
};

// Header texts of columns 1 to 8.
extern const char* const kSpreadsheetHeader[8];

// Writes the workbook; false (error says why, when given) when it could not be saved.
bool WriteDeviceSpreadsheet(const ExportJob& job, std::string* error = nullptr);

// The worker: writes the job's workbook, then calls done(saved) on this thread; returns 1.
int ExportThreadProc(std::unique_ptr<ExportJob> job, const std::function<void(bool saved)>& done);

// Runs ExportThreadProc on a thread of the set; false when it could not start.
bool StartSpreadsheetExport(std::unique_ptr<ExportJob> job, std::function<void(bool saved)> done,
                            WorkerThreads& workers);

// The set the program's exports use; waited for before the program ends.
WorkerThreads& ExportWorkers();

}  // namespace devices
