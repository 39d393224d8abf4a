#pragma once
// The window's part in the trust rule of its device's self-signed
// certificate (pinned per host and port on first use, a changed one refused):
// a certificate the user installs or deletes through the setup window is the
// user's own change, so the pin follows it.

#include "plugin/framework/setup_types.h"

#include <QString>

namespace setup {

// The device took the certificate file at path: its certificate (the first of
// the PEM text) becomes the pin of the window's host and https port. A file
// that holds none drops the pin, so the device's next certificate is pinned
// on first use. False when the pin file could not be changed.
bool PinInstalledCertificate(const DeviceConnection& connection, const QString& path);
// The device's own certificate was deleted: the pin is dropped.
bool ForgetDeviceCertificate(const DeviceConnection& connection);

}  // namespace setup
