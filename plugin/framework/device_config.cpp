// Reading the device's "/config.txt" into the setup window's identity,
// option words and ports.

#include "plugin/framework/main_dialog.h"
#include "plugin/framework/model_table.h"

#include "platform/net/socket.h"

namespace setup {

// Drops one trailing carriage return, so "T3\r" reads as "T3". Left in, it would break exact
// comparisons and become the last character that LoadDeviceConfig takes as the type suffix.
QString ConfigText::Value(const char* key) const {
    QString text = reply_.Text(key);
    if (text.endsWith(u'\r')) text.chop(1);
    return text;
}

// Fills the fields that come straight from the reply and leaves the model lookup and ports to
// LoadDeviceConfig.
void ReadIdentity(const ConfigText& text, DeviceConfig& config) {
    config.name = text.Value("name");
    config.model = text.Value("model");
    config.mac = text.Value("mac");
    config.ipv4 = text.Value("ipv4");
    config.ipv6 = text.Value("ipv6");
    config.firmware = text.Value("firmware");
    config.customer = text.Value("customer");
    config.modelCustomer = text.Value("model_customer");
    config.options = text.Options();
    config.httpsMode = TextToInt(text.Value("https_mode"));
    // Cleared first so a config filled twice keeps no old words. The split keeps empty parts, so
    // an empty option text leaves one empty word in the set.
    config.optionSet.clear();
    for (const QString& word : config.options.split(u' '))
        config.optionSet.insert(word);
}

// Looks up a host only when it starts with an ASCII letter; anything else comes back as it is. A
// lookup that finds nothing also returns the host itself, so the caller always has a text to
// compare.
QString ResolvedHost(const QString& host) {
    if (host.isEmpty()) return host;
    const char16_t first = host[0].unicode();
    const bool letter = (first >= u'A' && first <= u'Z') || (first >= u'a' && first <= u'z');
    if (!letter) return host;
    const std::string text = platform::net::FirstIpv4Text(host.toUtf8().constData());
    return text.empty() ? host : QString::fromStdString(text);
}

std::optional<ConfigText> CMainDialog::ReadConfigText() {
    // A cut configuration would show another device's pages.
    if (!SendRequest(QStringLiteral("/config.txt"), std::nullopt, kRequestTimeoutMs) || !LastReplyWhole())
        return std::nullopt;
    return ConfigText(ReplyText());
}

void CMainDialog::SetServicePorts(const ConfigText& text, const QString& ipv4) {
    // The device counts as behind address translation when the address used to reach it differs
    // from the one it reports. Its own port numbers need not be reachable then, so the ports of
    // the present connection are used instead.
    connection_.nat = ResolvedHost(connection_.host) != ipv4 ? 1 : 0;
    if (connection_.nat) {
        connection_.httpPort = connection_.activePort;
        connection_.httpsPort = connection_.activePort;
        connection_.rtspPort = connection_.secondPort;
    } else {
        connection_.httpPort = TextToInt(text.Value("http_port"));
        connection_.httpsPort = TextToInt(text.Value("https_port"));
        connection_.rtspPort = TextToInt(text.Value("rtsp_port"));
    }
}

void CMainDialog::StoreConfig(DeviceConfig config) {
    config_ = std::move(config);
    // The title is read from config_ because the parameter has been moved from by now.
    setWindowTitle(QStringLiteral("[%1] - %2").arg(config_.modelCustomer, config_.name));
}

// Works on a local config and stores it last, so a failed read returns false with the stored
// config and the ports untouched.
bool CMainDialog::LoadDeviceConfig() {
    const std::optional<ConfigText> text = ReadConfigText();
    if (!text) return false;

    DeviceConfig config;
    ReadIdentity(*text, config);
    config.tvMode = text->Value("tv_mode");
    config.input = text->Value("input");
    config.totalStreams = TextToInt(text->Value("total_strm"));
    const QString modelType = text->Value("model_type");
    // Needs config.ipv4, so it has to follow ReadIdentity.
    SetServicePorts(*text, config.ipv4);

    // The loop does not stop at a match: if two rows name the same model, the later one decides.
    for (const ModelTableEntry& row : ModelTable()) {
        if (config.model.compare(QString::fromWCharArray(row.model), Qt::CaseInsensitive) == 0) {
            config.modelId = row.modelId;
            config.modelFamily = row.family;
        }
    }
    if (!modelType.isEmpty()) {
        // For "T3B" the suffix is "B" and the type "T3".
        config.modelTypeSuffix = modelType.right(1);
        config.modelType = modelType.left(2);
        // The type decides the family only when the table left both numbers at 0.
        if (config.modelId == 0 && config.modelFamily == 0) {
            if (config.modelType == u"T1") config.modelFamily = 0;
            if (config.modelType == u"T2" || config.modelType == u"T5" || config.modelType == u"X1")
                config.modelFamily = 1;
            if (config.modelType == u"T3") config.modelFamily = 2;
        }
    }
    config.snd1Codec = text->Value("snd1_codec");
    StoreConfig(std::move(config));
    return true;
}

}  // namespace setup
