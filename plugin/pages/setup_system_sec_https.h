#pragma once
// The "HTTPS" tab of the security group: which protocols the device's web
// server takes (saved with the page; the window then follows the mode), and
// the device's private certificate, uploaded or deleted at once. The window's
// pin of the device's certificate follows what the user installs or deletes.

#include "plugin/framework/setup_interface.h"

#include <optional>

namespace setup {

class CSetupSystemSecHTTPS : public CSetupInterface {
public:
    static constexpr int kTemplateId = 2022;
    static constexpr int kIdMode = 2089;
    static constexpr int kIdCertificateFrame = 2290;
    static constexpr int kIdPath = 2149;
    static constexpr int kIdFind = 2150;
    static constexpr int kIdUpgrade = 2151;
    static constexpr int kIdCertificate = 2292;
    static constexpr int kIdDelete = 2291;
    // The frame's place in the page, in pixels: with the certificate line and without.
    static constexpr QRect kFrameWithCertificate{QPoint(11, 80), QPoint(621, 171)};
    static constexpr QRect kFrameWithoutCertificate{QPoint(11, 80), QPoint(621, 144)};

    CSetupSystemSecHTTPS(int pageId, CMainDialog* owner);

    int LoadSetup() override;
    bool MakeSetupQuery(QString& query) override;

protected:
    bool OnInitDialog() override;

private:
    QueryPairs QueryValues() const;
    void ShowCertificate(const QString& name, const QString& time);
    void OnFind();
    void OnUpgrade();
    // Deletes the private certificate once the device still holds the one the page shows.
    void OnDelete();
    // The private certificate a reply names ("private_cert_name=..&private_cert_time=.."); none without one.
    static std::optional<QString> CertificateFields(const SetupReply& reply);

    QString shownCertificate_;  // the certificate as the last load showed it
};

}  // namespace setup
