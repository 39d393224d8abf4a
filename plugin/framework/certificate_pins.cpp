/*
 * Keeps the stored digest for a device's host and https port in step with the certificate the user
 * installs or deletes, opening the pin store anew for each change.
 */
#include "plugin/framework/certificate_pins.h"

#include "platform/tls/client_engine.h"
#include "platform/tls/peer.h"
#include "platform/tls/pin_store.h"

#include <QFile>

namespace setup {

namespace {

// Certificate files are small; a larger file is no PEM certificate.
constexpr qint64 kMaxCertificateFile = 1 << 20;

// A file that cannot be opened or is larger than 1 MiB gives an empty text, so it ends like a file
// without a certificate: the pin is dropped.
std::string PemTextOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxCertificateFile) return {};
    return file.readAll().toStdString();
}

}  // namespace

bool PinInstalledCertificate(const DeviceConnection& connection, const QString& path) {
    const std::string digest = platform::tls::PemCertificateSha256Hex(PemTextOf(path));
    if (digest.empty()) return ForgetDeviceCertificate(connection);
    platform::tls::PinStore pins(platform::tls::PinFilePath());
    return pins.Replace(connection.host.toStdString(), static_cast<uint16_t>(connection.httpsPort), digest);
}

bool ForgetDeviceCertificate(const DeviceConnection& connection) {
    platform::tls::PinStore pins(platform::tls::PinFilePath());
    return pins.Forget(connection.host.toStdString(), static_cast<uint16_t>(connection.httpsPort));
}

}  // namespace setup
