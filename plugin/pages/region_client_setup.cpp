/*
 * Turns the window's connection into the client's account, proxy and request URL.
 */
#include "plugin/pages/region_client_setup.h"

namespace setup {

namespace {

// The authority of a URL: an IPv6 address goes in brackets.
QString RegionUrlHost(const QString& host) {
    // "fe80::1" becomes "[fe80::1]", so its colons are not taken for the port's; a host already in
    // brackets stays as it is.
    return host.contains(u':') && !host.startsWith(u'[') ? QStringLiteral("[%1]").arg(host) : host;
}

}  // namespace

void ConnectRegionClient(protocol::CVardexVMD& client, const DeviceConnection& c, const QString& path,
                         int channel) {
    client.SetCredentials(c.user.toStdWString(), c.password.toStdWString());
    // Without a proxy host the client's proxy setting is left untouched.
    if (!c.proxyHost.isEmpty())
        client.SetProxy(c.proxyHost.toStdWString(), c.proxyPort, c.proxyUser.toStdWString(),
                        c.proxyPassword.toStdWString());
    const QString url =
        QStringLiteral("%1://%2:%3%4?app=get&ch=%5")
            .arg(c.https ? QStringLiteral("https") : QStringLiteral("http"), RegionUrlHost(c.host))
            .arg(c.activePort)
            .arg(path)
            .arg(channel);
    client.SetUrl(url.toStdWString());
}

}  // namespace setup
