/*
 * Finds ONVIF devices with multicast WS-Discovery probes and queries or maintains a single device
 * over its own session. The probe thread opens the sockets, notes each message id in the filter
 * and sends; the receive thread lets a reply through only when it names a noted id, then hands it
 * to the collector. collectorLock_ guards the collector and the started state, stopLock_ the stop
 * request. The collector must not call Stop, which waits for the very thread the collector runs
 * on.
 */
#include "discovery/onvif_device.h"

#include <arpa/inet.h>
#include <uuid/uuid.h>

#include <pugixml.hpp>

#include <chrono>
#include <cstring>
#include <string_view>

#include "common/http_request.h"
#include "common/text.h"
#include "discovery/vendor_query.h"
#include "onvif/onvif_manage.h"
#include "platform/thread/thread.h"

namespace scoutline {

namespace {

// A further result of GetDeviceInfo, for a device that answers but describes no usable network
// interface.
constexpr int kQueryNoInterface = 100;

constexpr char kSoap12[] = "http://www.w3.org/2003/05/soap-envelope";
constexpr char kSoap11[] = "http://schemas.xmlsoap.org/soap/envelope/";
constexpr char kAddressing[] = "http://schemas.xmlsoap.org/ws/2004/08/addressing";

// The probe as one line, the device-management or the network namespace declared on the envelope.
std::string FormatProbe(const std::string& messageId, const char* typeDeclaration, const char* type) {
    // The id is inserted without XML escaping, so it must hold no markup characters; those of
    // NewMessageId do not. The prefix in type has to be the one that typeDeclaration binds.
    return std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>") + "<Envelope " + typeDeclaration +
           " xmlns=\"http://www.w3.org/2003/05/soap-envelope\"><Header>"
           "<wsa:MessageID xmlns:wsa=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\">" +
           messageId +
           "</wsa:MessageID>"
           "<wsa:To xmlns:wsa=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\">"
           "urn:schemas-xmlsoap-org:ws:2005:04:discovery</wsa:To>"
           "<wsa:Action xmlns:wsa=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\">"
           "http://schemas.xmlsoap.org/ws/2005/04/discovery/Probe</wsa:Action>"
           "</Header><Body><Probe xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
           "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
           "xmlns=\"http://schemas.xmlsoap.org/ws/2005/04/discovery\"><Types>" +
           type + "</Types><Scopes /></Probe></Body></Envelope>";
}

// The namespace URI of an element, from the declarations in scope.
std::string NamespaceOf(pugi::xml_node node) {
    // pugixml does not resolve namespaces, so this does: for "d:Header" it looks for "xmlns:d" on
    // the element and then outward, and the nearest declaration wins. An undeclared prefix gives
    // an empty string.
    std::string_view name = node.name();
    size_t colon = name.find(':');
    std::string attribute =
        colon == std::string_view::npos ? "xmlns" : "xmlns:" + std::string(name.substr(0, colon));
    for (pugi::xml_node n = node; n; n = n.parent()) {
        if (pugi::xml_attribute a = n.attribute(attribute.c_str())) return a.value();
    }
    return std::string();
}

std::string_view LocalName(pugi::xml_node node) {
    std::string_view name = node.name();
    size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Devices choose their own prefixes, so the match is on namespace and local name. A null parent
// has no children and gives a null node, which lets Accept chain two calls and test only the last.
pugi::xml_node Child(pugi::xml_node parent, const std::string& uri, std::string_view local) {
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_element && LocalName(child) == local && NamespaceOf(child) == uri)
            return child;
    }
    return pugi::xml_node();
}

std::string Trimmed(const char* text) {
    std::string_view v(text);
    size_t first = v.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return std::string();
    return std::string(v.substr(first, v.find_last_not_of(" \t\r\n") - first + 1));
}

int FailureOf(int onvifResult) {
    // Only a refused login is kept apart; other session errors become the general request failure.
    return onvifResult == kOnvifNotAuthorized ? kQueryRejected : kQueryRequestFailed;
}

std::string MaskOfPrefix(int prefix) {
    if (prefix < 0) prefix = 0;
    if (prefix > 32) prefix = 32;
    // Shifting a 32-bit value by 32 is undefined, so prefix 0 is handled apart. Prefix 20 shifts
    // by 12 and gives 0xFFFFF000, which is 255.255.240.0.
    uint32_t bits = prefix == 0 ? 0 : ~0u << (32 - prefix);
    in_addr mask{};
    mask.s_addr = htonl(bits);
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &mask, text, sizeof text);
    return text;
}

// Every maintenance operation on its own session: no proxy.
template <typename Operation>
int Maintain(const char* serviceAddress, const char* user, const char* password, Operation operation) {
    COnvifManage onvif(10);
    onvif.Open(serviceAddress, user, password, nullptr, 8080, nullptr, nullptr);
    // The result goes back as it is, without the mapping that FailureOf does for GetDeviceInfo.
    return operation(onvif);
}

}  // namespace

std::string FormatDeviceProbe(const std::string& messageId) {
    return FormatProbe(messageId, "xmlns:tds=\"http://www.onvif.org/ver10/device/wsdl\"", "tds:Device");
}

std::string FormatTransmitterProbe(const std::string& messageId) {
    return FormatProbe(messageId, "xmlns:dn=\"http://www.onvif.org/ver10/network/wsdl\"",
                       "dn:NetworkVideoTransmitter");
}

std::string NewMessageId() {
    uuid_t id;
    uuid_generate_random(id);
    // A UUID in text form has 36 characters, plus the closing zero.
    char text[37];
    uuid_unparse_lower(id, text);
    return std::string("uuid:") + text;
}

void ProbeReplyFilter::Sent(const std::string& messageId) {
    std::lock_guard guard(lock_);
    // Once more than kRemembered ids are held the oldest is forgotten, and late replies to it are
    // refused from then on.
    outstanding_.push_back(Outstanding{messageId, 0});
    while (outstanding_.size() > kRemembered)
        outstanding_.pop_front();
}

void ProbeReplyFilter::Clear() {
    std::lock_guard guard(lock_);
    outstanding_.clear();
}

// Takes a reply when it is well-formed XML in a SOAP 1.1 or 1.2 envelope whose RelatesTo header
// names a remembered probe. Parsing is done before the lock is taken, so a sending thread waits
// only for the search through the ids.
bool ProbeReplyFilter::Accept(const char* data, size_t length) {
    // A zero byte inside would hide what the record carries behind the text.
    if (length == 0 || std::memchr(data, 0, length) != nullptr) return false;
    pugi::xml_document document;
    if (!document.load_buffer(data, length)) return false;
    pugi::xml_node envelope = document.document_element();
    std::string soap = NamespaceOf(envelope);
    if (LocalName(envelope) != "Envelope" || (soap != kSoap12 && soap != kSoap11)) return false;
    pugi::xml_node relatesTo = Child(Child(envelope, soap, "Header"), kAddressing, "RelatesTo");
    if (!relatesTo) return false;
    // White space around the id is removed because the comparison with the sent one is exact.
    std::string id = Trimmed(relatesTo.text().get());
    std::lock_guard guard(lock_);
    for (Outstanding& probe : outstanding_) {
        if (probe.id != id) continue;
        // The count covers all senders that name this id, so one probe yields at most
        // kMaxRepliesPerProbe records however many replies come in.
        if (probe.replies >= kMaxRepliesPerProbe) return false;
        ++probe.replies;
        return true;
    }
    return false;
}

COnvifDevice::COnvifDevice() : _IDeviceInfo(kOnvifKind) {}

COnvifDevice::~COnvifDevice() {
    // Both threads use members of this class, so they have to end before those are destroyed. Stop
    // returns early for a search that was not started, hence the separate Close.
    Stop();
    Close();
}

int COnvifDevice::Start(unsigned interval, SearcherResultCallback collector, CScoutline* context) {
    std::lock_guard guard(collectorLock_);
    if (started_) return kAlreadyStarted;
    {
        std::lock_guard stop(stopLock_);
        // Reset before the thread exists, or a search started again after Stop would end at its
        // first wait.
        stopRequested_ = false;
    }
    interval_ = interval;
    // Replies to probes of an earlier run are no longer accepted.
    filter_.Clear();
    collector_ = collector;
    context_ = context;
    try {
        probeThread_ = std::thread(&COnvifDevice::ProbeThread, this);
    } catch (...) {
        collector_ = nullptr;
        context_ = nullptr;
        return -1;
    }
    // A reply that arrives before this point is not lost: OnReceive waits for collectorLock_,
    // which is held until Start returns.
    started_ = true;
    return 0;
}

int COnvifDevice::Stop() {
    {
        // Released again before the join. The receive thread may be waiting for this lock in
        // OnReceive, and the probe thread joins that thread, so keeping it would block all three.
        std::lock_guard guard(collectorLock_);
        if (!started_) return 0;
    }
    {
        std::lock_guard stop(stopLock_);
        // Changed under the lock that the waiting thread tests it with, so the signal cannot fall
        // between its test and its sleep.
        stopRequested_ = true;
    }
    stopSignal_.notify_all();
    // The probe thread closes the socket set (joining its receive thread) before it ends.
    if (probeThread_.joinable()) probeThread_.join();
    Close();
    std::lock_guard guard(collectorLock_);
    // Cleared only after the threads have ended, so a Start made in the meantime gets
    // kAlreadyStarted.
    started_ = false;
    collector_ = nullptr;
    context_ = nullptr;
    return 0;
}

int COnvifDevice::GetDeviceList(std::string&) {
    return kNoDeviceList;
}

bool COnvifDevice::WaitInterval() {
    std::unique_lock stop(stopLock_);
    // True when the interval ran out, false when a stop was asked for. The predicate also covers a
    // stop requested before the wait began and wake-ups without a signal.
    return !stopSignal_.wait_for(stop, std::chrono::milliseconds(interval_),
                                 [this] { return stopRequested_; });
}

bool COnvifDevice::SendProbe(bool transmitter) {
    std::string id = NewMessageId();
    std::string probe = transmitter ? FormatTransmitterProbe(id) : FormatDeviceProbe(id);
    // Noted before sending, because a quick reply could otherwise reach the filter ahead of its
    // id.
    filter_.Sent(id);
    return SendToAll(probe.data(), probe.size(), 0) == 1;
}

void COnvifDevice::ProbeThread() {
    platform::SetThreadName("scoutline-onvif");
    try {
        bool reopen = OpenMulticast() != 1;
        // The first round sends the device probe alone; later rounds send both probes, each under
        // its own id.
        if (!reopen) reopen = !SendProbe(false);
        while (WaitInterval()) {
            // A failed send or a changed adapter list costs one interval, not the search.
            if (reopen || AdaptersChanged()) reopen = OpenMulticast() != 1;
            // Going back to the wait limits reopening to one attempt per interval while the
            // network is down.
            if (reopen) continue;
            reopen = !SendProbe(false) || !SendProbe(true);
        }
    } catch (...) {
    }
    // An exception ends the probing but not the started state, so Stop is still needed before a
    // new Start.
    Close();
}

void COnvifDevice::OnReceive(const char* data, int length, int error) {
    if (error != 0 || length <= 0 || static_cast<size_t>(length) >= kReceiveBufferSize) return;
    if (!filter_.Accept(data, static_cast<size_t>(length))) return;
    const sockaddr_in& sender = LastSender();
    char from[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &sender.sin_addr, from, sizeof from);
    std::lock_guard guard(collectorLock_);
    if (!started_ || !collector_) return;
    // The record is the reply, a zero byte, then the sender's address as text with its own zero.
    // For a reply of 1000 bytes the zero is at 1000 and the address starts at 1001. The length
    // handed on counts the reply alone.
    std::memcpy(record_, data, static_cast<size_t>(length));
    record_[length] = '\0';
    std::memcpy(record_ + length + 1, from, std::strlen(from) + 1);
    // record_ is reused for the next reply, so the lock stays held during the call. No comparison
    // with earlier replies is made: a device that answers both probes is reported twice.
    collector_(kOnvifKind, record_, static_cast<unsigned>(length), kNewDevice, context_);
}

int COnvifDevice::GetDeviceInfo(const DeviceQuery& query, int, DeviceQueryResult* result) {
    std::string address = common::WideToAnsi(query.host);
    std::string user = common::WideToAnsi(query.user);
    std::string password = common::WideToAnsi(query.password);
    std::string proxyHost = common::WideToAnsi(query.proxyHost);
    std::string proxyUser = common::WideToAnsi(query.proxyUser);
    std::string proxyPassword = common::WideToAnsi(query.proxyPassword);
    COnvifManage onvif(10);
    std::string host, path, queryPart;
    uint16_t port = 0;
    int secure = 0, ipv6 = 0;
    common::ParseUrl(address.c_str(), host, port, path, queryPart, secure, ipv6);
    std::string servicePath = queryPart.empty() ? path : path + "?" + queryPart;
    onvif.Open(address.c_str(), user.c_str(), password.c_str(), proxyHost.c_str(),
               static_cast<unsigned short>(query.proxyPort), proxyUser.c_str(), proxyPassword.c_str());

    _tds__GetNetworkInterfacesResponse* nics = nullptr;
    if (int rc = onvif.GetNetworkInterfaces(nics); rc != kOnvifOk) return FailureOf(rc);
    // Info is an optional part of the answer and is tested before use; the MAC is taken from the
    // first interface alone.
    if (!nics || nics->NetworkInterfaces.empty() || !nics->NetworkInterfaces[0].Info)
        return kQueryNoInterface;
    StoreMac(common::AnsiToWide(nics->NetworkInterfaces[0].Info->HwAddress), L":", *result);

    _tds__GetNetworkProtocolsResponse* protocols = nullptr;
    if (int rc = onvif.GetNetworkProtocols(protocols); rc != kOnvifOk) return FailureOf(rc);
    for (const tt__NetworkProtocol& protocol : protocols->NetworkProtocols) {
        // A protocol listed without a port gets the usual one, such as 554 for RTSP; of several
        // ports the first counts. A protocol that is not listed leaves its field as the caller set
        // it.
        auto first = [&](uint16_t otherwise) {
            return protocol.Port.empty() ? otherwise : static_cast<uint16_t>(protocol.Port[0]);
        };
        switch (protocol.Name) {
            case tt__NetworkProtocolType__HTTP:
                result->httpPort = first(80);
                break;
            case tt__NetworkProtocolType__HTTPS:
                result->httpsPort = first(443);
                break;
            case tt__NetworkProtocolType__RTSP:
                result->rtspPort = first(554);
                break;
        }
    }

    _tds__GetDeviceInformationResponse* info = nullptr;
    if (int rc = onvif.GetDeviceInformation(info); rc != kOnvifOk) return FailureOf(rc);
    SetText(result->model, common::AnsiToWide(info->Model));
    SetText(result->address, common::AnsiToWide(host));
    SetText(result->streamPath, common::AnsiToWide(servicePath));
    // rfind limited to position 0 is a starts-with test.
    result->https = address.rfind("https://", 0) == 0 ? 1 : 0;
    SetText(result->user, query.user);
    SetText(result->password, query.password);
    return kQueryOk;
}

int OnvifDeviceReboot(const char* serviceAddress, const char* user, const char* password) {
    return Maintain(serviceAddress, user, password, [](COnvifManage& onvif) {
        _tds__SystemRebootResponse* response = nullptr;
        return onvif.SystemReboot(response);
    });
}

int OnvifDeviceFactoryDefault(const char* serviceAddress, const char* user, const char* password) {
    return Maintain(serviceAddress, user, password, [](COnvifManage& onvif) {
        // The hard form resets the network settings too, so the device may come back at another
        // address. The soft form used by OnvifDeviceReset keeps its basic network settings.
        return onvif.SetSystemFactoryDefault(tt__FactoryDefaultType__Hard);
    });
}

int OnvifDeviceReset(const char* serviceAddress, const char* user, const char* password) {
    return Maintain(serviceAddress, user, password, [](COnvifManage& onvif) {
        return onvif.SetSystemFactoryDefault(tt__FactoryDefaultType__Soft);
    });
}

int OnvifDeviceAssignIP(const char* newAddress, const char* serviceAddress, const char* user,
                        const char* password, const char* presentAddress) {
    return Maintain(serviceAddress, user, password, [&](COnvifManage& onvif) {
        _tds__GetNetworkInterfacesResponse* nics = nullptr;
        if (int rc = onvif.GetNetworkInterfaces(nics); rc != kOnvifOk) return rc;
        std::string present = presentAddress != nullptr ? presentAddress : "";
        for (const tt__NetworkInterface& nic : nics->NetworkInterfaces) {
            // IPv4 and Config are optional in the answer, so each pointer is tested before it is
            // followed.
            if (!nic.Enabled || !nic.IPv4 || !nic.IPv4->Enabled || !nic.IPv4->Config) continue;
            for (const tt__PrefixedIPv4Address& manual : nic.IPv4->Config->Manual) {
                // Addresses are compared as text, and a null or empty present address matches
                // nothing, so the call then ends in kNoMatchingAddress.
                if (present.empty() || manual.Address != present) continue;
                // The new address takes over the prefix length of the one it replaces, so the
                // subnet size stays the same.
                std::string mask = MaskOfPrefix(manual.PrefixLength);
                return onvif.SetNetworkInterfaces(nic.token.c_str(), 0, newAddress, mask.c_str(),
                                                  kIPv6Unchanged);
            }
        }
        return kNoMatchingAddress;
    });
}

}  // namespace scoutline
