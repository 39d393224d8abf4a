#pragma once
// Service page (template 1049): the recorder's host name, HTTP port and the
// start of its web port range. Saving a changed HTTP port cannot await the
// recorder's answer (it moves its web server to the new port), so that one
// save counts as done once sent and the page takes its values as saved.

#include "nvr/core/sub_setup.h"

namespace nvr {

class CNetService : public CSubSetup {
    Q_OBJECT
public:
    std::vector<UnitDecl> Units() const override;
    static constexpr int kTemplateId = 1049;
    static constexpr int kReadCode = 1040300;
    static constexpr int kHostNameId = 1089;
    static constexpr int kHttpPortId = 1076;
    static constexpr int kWebStartId = 1081;
    static constexpr int kWebEndId = 1082;
    static constexpr int kArpId = 1090;

    // The web port range is shown for a recorder with two LAN ports only.
    explicit CNetService(int lanPortCount);

    int LoadSetup() override;
    // Refuses a shown web start port outside 50000..59984 (string 109) or odd (111).
    int ApplyControls() override;
    // Nothing to send: 200. The HTTP port unchanged: the base save. Changed:
    // sent without awaiting the answer, taken as saved, 200.
    int SaveSetup() override;
    bool MovesRecorder(std::string& host, int& port) const override;
    // The end ports ("rtp_end_port", "web_end_port") follow the start ports and do not count.
    int IsModified() override;

protected:
    bool OnInitDialog() override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool WebRangeShown() const { return lanPortCount_ == 2; }

    int lanPortCount_;
};

}  // namespace nvr
