// Reading the device's "/config.txt" into the setup window's identity,
// option words and ports.

#include "plugin/framework/main_dialog.h"
#include "plugin/framework/model_table.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

namespace setup {

namespace {

// The host as the device would see it: a name is resolved to its first IPv4
// address; anything else (or a name that does not resolve) stays as given.
QString ResolvedHost(const QString& host) {
    if (host.isEmpty()) return host;
    const char16_t first = host[0].unicode();
    const bool letter = (first >= u'A' && first <= u'Z') || (first >= u'a' && first <= u'z');
    if (!letter) return host;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.toUtf8().constData(), nullptr, &hints, &found) != 0 || !found) return host;
    char text[INET_ADDRSTRLEN] = {};
    const auto* address = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    const bool ok = inet_ntop(AF_INET, &address->sin_addr, text, sizeof text) != nullptr;
    freeaddrinfo(found);
    return ok ? QString::fromLatin1(text) : host;
}

}  // namespace

bool CMainDialog::LoadDeviceConfig() {
    if (!SendRequest(QStringLiteral("/config.txt"), std::nullopt, kRequestTimeoutMs)) return false;
    const SetupReply reply(ReplyText(), L'=', L'\n');
    // Lines may end in CR LF: a value never keeps the CR.
    auto value = [&reply](const char* key) {
        QString text = reply.Text(key);
        if (text.endsWith(u'\r')) text.chop(1);
        return text;
    };

    DeviceConfig config;
    config.name = value("name");
    config.model = value("model");
    config.mac = value("mac");
    config.ipv4 = value("ipv4");
    config.ipv6 = value("ipv6");
    config.firmware = value("firmware");
    config.customer = value("customer");
    config.modelCustomer = value("model_customer");
    config.options = reply.Text("options").remove(u'\r');
    config.httpsMode = TextToInt(value("https_mode"));
    config.tvMode = value("tv_mode");
    config.input = value("input");
    config.totalStreams = TextToInt(value("total_strm"));
    const QString modelType = value("model_type");
    for (const QString& word : config.options.split(u' ')) {
        config.optionSet.insert(word);
    }

    connection_.nat = ResolvedHost(connection_.host) != config.ipv4 ? 1 : 0;
    if (connection_.nat) {
        connection_.httpPort = connection_.activePort;
        connection_.httpsPort = connection_.activePort;
        connection_.rtspPort = connection_.secondPort;
    } else {
        connection_.httpPort = TextToInt(value("http_port"));
        connection_.httpsPort = TextToInt(value("https_port"));
        connection_.rtspPort = TextToInt(value("rtsp_port"));
    }

    for (const ModelTableEntry& row : ModelTable()) {
        if (config.model.compare(QString::fromWCharArray(row.model), Qt::CaseInsensitive) == 0) {
            config.modelId = row.modelId;
            config.modelFamily = row.family;
        }
    }
    if (!modelType.isEmpty()) {
        config.modelTypeSuffix = modelType.right(1);
        config.modelType = modelType.left(2);
        if (config.modelId == 0 && config.modelFamily == 0) {
            if (config.modelType == u"T1") config.modelFamily = 0;
            if (config.modelType == u"T2" || config.modelType == u"T5" || config.modelType == u"X1")
                config.modelFamily = 1;
            if (config.modelType == u"T3") config.modelFamily = 2;
        }
    }
    config.snd1Codec = value("snd1_codec");
    config_ = std::move(config);
    setWindowTitle(QStringLiteral("[%1] - %2").arg(config_.modelCustomer, config_.name));
    return true;
}

}  // namespace setup
