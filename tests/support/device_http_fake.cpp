/*
 * Runs the Python fake as a child process and turns its two text outputs into values: the log
 * gives the ports the devices listen on, and the record file gives the requests they received.
 * StartDeviceHttp must come first, with the same record path that ReadDeviceHttpRecord later
 * reads.
 */
#include "tests/support/device_http_fake.h"

#include <unistd.h>

#include <chrono>
#include <sstream>
#include <thread>

#include "tests/support/hex.h"

namespace testsupport {

std::unique_ptr<ChildProcess> StartDeviceHttp(const std::string& devicesFile, const std::string& record,
                                              const std::vector<std::string>& options,
                                              std::vector<int>& ports) {
    std::vector<std::string> argv{testsupport::Python(),
                                  SourcePath("tests/fakes/device_http.py"),
                                  "--devices",
                                  devicesFile,
                                  "--record",
                                  record};
    argv.insert(argv.end(), options.begin(), options.end());
    auto fake = std::make_unique<ChildProcess>(argv);
    // The ports are parsed from the log, so the log must have got as far as "ready" before it is
    // read.
    WaitForLog(*fake, "ready");
    ports.clear();
    std::istringstream lines(fake->Log());
    std::string word, bind;
    int index, port;
    while (lines >> word)
        if (word == "device" && lines >> index >> bind >> port) ports.push_back(port);
    return fake;
}

std::vector<DeviceHttpRequest> ReadDeviceHttpRecord(const std::string& record) {
    std::vector<DeviceHttpRequest> out;
    std::istringstream lines(ReadFile(record));
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream w(line);
        std::string kind, hex;
        DeviceHttpRequest r;
        // Fields are split at whitespace, which is why the body comes as hex: its own spaces or
        // line ends would break the line apart.
        w >> kind >> r.address >> r.method >> r.path >> r.user >> hex;
        r.body = FromHex(hex);
        out.push_back(r);
    }
    return out;
}

}  // namespace testsupport
