#pragma once
// Three of the maker's devices on the d0 end of a namespace link, for the
// end-to-end checks of discovery and the status check: Lobby takes the
// default account, the recorder another one, nothing serves HTTP for "Gone".

#include "tests/discovery/vardex_lab.h"

namespace checkeddevices {

// What the UDP responder answers for each device.
inline constexpr char kDevices[] = R"([
 {"name": "Lobby", "mac": "00:C7:F2:00:00:01", "ip": "10.31.1.1", "http_port": "80", "video_port": "554",
  "firmware": "2.4.1", "ssl": "0", "https_port": "443", "model": "VX-100", "cam_name": "Lobby East"},
 {"name": "Recorder", "mac": "00:C7:F2:00:00:02", "ip": "10.31.1.3", "http_port": "80", "video_port": "554",
  "firmware": "1.0", "ssl": "0", "https_port": "443", "model": "QV-7101"},
 {"name": "Gone", "mac": "00:C7:F2:00:00:03", "ip": "10.31.1.4", "http_port": "80", "video_port": "554",
  "firmware": "1.0", "ssl": "0", "https_port": "443", "model": "VX-101"}
])";

// What tests/fakes/device_http.py serves for them.
inline constexpr char kHttp[] = R"([
 {"bind": "10.31.1.1", "port": 80, "config": "model=VX-100\n"},
 {"bind": "10.31.1.3", "port": 80, "user": "nvr", "password": "other", "config": "model=QV-7101\nmodel_type=N1\n"}
])";

// The link c0 (10.31.1.2) to d0, which carries the three device addresses.
inline void AddDeviceLink(testsupport::NetnsLab& lab) {
    ASSERT_TRUE(lab.AddLink("c0", {"10.31.1.2/24"}, "d0", "10.31.1.1/24")) << lab.Error();
    for (const char* extra : {"10.31.1.3/24", "10.31.1.4/24"})
        ASSERT_TRUE(lab.IpInDevice({"addr", "add", extra, "dev", "d0"}));
}

// A lab whose device namespace answers discovery for devicesJson and serves
// HTTP for httpJson (tests/fakes/device_http.py, recording to http.txt), on
// the link of AddDeviceLink.
class DeviceLab : public vardexlab::VardexLab {
protected:
    void SetUp() override {
        VardexLab::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        AddDeviceLink(Lab());
    }
    void TearDown() override {
        http_.reset();
        VardexLab::TearDown();
    }
    void StartDevices(const std::string& devicesJson, const std::string& httpJson) {
        StartResponder("d0", devicesJson);
        testsupport::WriteFile(dir_.File("http.json"), httpJson);
        http_ = std::make_unique<testsupport::ChildProcess>(
            std::vector<std::string>{"ip", "netns", "exec", Lab().DeviceNs(), vardexlab::Python(),
                                     testsupport::SourcePath("tests/fakes/device_http.py"), "--devices",
                                     dir_.File("http.json"), "--record", dir_.File("http.txt")});
        ASSERT_TRUE(testsupport::WaitForLog(*http_, "ready")) << http_->Log();
    }

    std::unique_ptr<testsupport::ChildProcess> http_;
};

}  // namespace checkeddevices
