/*
 * Receives discovery replies, queues them and turns them into new or updated records of the device
 * table. OnScoutlineReply stamps a reply with the table's generation and queues it; ThreadProc
 * moves queued replies to a thread pool, whose jobs call the parse method for the reply's type. A
 * parse looks the device up, merges reply and stored data, and writes through AddDevice or
 * UpdateDevice, which refuse a record of another generation. queueLock_ guards the queue, and the
 * atomic run_ is tested along the way so that Stop can end work early.
 */
#include "app/devices/device_finder.h"

#include <cctype>
#include <cstring>
#include <cwctype>
#include <memory>

#include "common/http_request.h"
#include "common/text.h"
#include "common/thread_pool.h"
#include "common/xml.h"
#include "discovery/scoutline.h"
#include "onvif/onvif_manage.h"

namespace devices {

namespace {

constexpr const char* kAddressingNs = "http://schemas.xmlsoap.org/ws/2004/08/addressing";
constexpr const char* kDiscoveryNs = "http://schemas.xmlsoap.org/ws/2005/04/discovery";

struct ParseJob {
    DeviceFinder* finder;
    QueuedReply reply;
};

// Meant for a job that never ran: ParseDiscoveryJob deletes the job it is given, so releasing that
// one here as well would free it twice.
void ReleaseJob(void* argument) {
    delete static_cast<ParseJob*>(argument);
}

void ParseDiscoveryJob(void* argument, int) {
    std::unique_ptr<ParseJob> job(static_cast<ParseJob*>(argument));
    if (!job->finder->Running()) return;
    if (job->reply.type == DiscoveryOnvif)
        job->finder->ParseWsDiscoveryReply(job->reply.text, job->reply.sender, job->reply.generation);
    else if (job->reply.type == DiscoveryVardex)
        job->finder->ParseVendorInfoReply(job->reply.text, job->reply.generation);
}

// Reads leading digits and stops at the first other character: "80a" gives 80, while empty text
// and "-1" give 0. Large values are held at the int maximum.
int Decimal(const std::wstring& text) {
    long long v = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9') break;
        v = v * 10 + (c - L'0');
        if (v > 0x7FFFFFFF) v = 0x7FFFFFFF;
    }
    return static_cast<int>(v);
}

std::wstring Widen(const std::string& s) {
    return common::Utf8ToWide(s.c_str());
}

}  // namespace

bool IsVendorEndpoint(const std::string& endpoint) {
    // The length test also keeps size() - 12 from wrapping around. An endpoint ending in
    // 00C7F2A1B2C3 yields 00C7F2, which is lowered before the comparison.
    if (endpoint.size() < 35) return false;
    std::string oui = endpoint.substr(endpoint.size() - 12, 6);
    for (char& c : oui)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return oui == "00c7f2";
}

bool ReadProbeMatch(const std::string& text, const std::string& sender, ProbeMatchInfo& out) {
    if (sender.empty()) return false;
    common::CXML xml;
    if (!xml.LoadXml(text.c_str())) return false;
    // The query matches a prefix as written, not the namespace behind it, so the sender's own
    // prefixes are read from the root element. With xmlns:a bound to the addressing namespace the
    // query becomes //a:Address; wsa and d are the fallbacks.
    std::wstring wsa = L"wsa", d = L"d";
    for (pugi::xml_attribute a = xml.GetRootElement().first_attribute(); a; a = a.next_attribute()) {
        const char* name = a.name();
        const char* colon = std::strchr(name, ':');
        std::wstring base = Widen(colon ? colon + 1 : name);
        if (std::strcmp(a.value(), kAddressingNs) == 0) wsa = base;
        if (std::strcmp(a.value(), kDiscoveryNs) == 0) d = base;
    }
    pugi::xml_node node;
    xml.SelectSingleNode(node, L"//" + wsa + L":Address");
    out.endpoint = node ? node.text().get() : "";
    pugi::xml_node xaddrs;
    xml.SelectSingleNode(xaddrs, L"//" + d + L":XAddrs");
    if (!xaddrs) return false;
    std::string list = xaddrs.text().get();
    size_t pos = 0;
    while (pos < list.size()) {
        while (pos < list.size() && std::isspace(static_cast<unsigned char>(list[pos])))
            ++pos;
        size_t end = pos;
        while (end < list.size() && !std::isspace(static_cast<unsigned char>(list[end])))
            ++end;
        if (end == pos) break;
        std::string url = list.substr(pos, end - pos), host, path, query;
        uint16_t port = 0;
        int secure = 0, ipv6 = 0;
        // Only an address on the host that answered: the account goes nowhere else.
        if (common::ParseUrl(url.c_str(), host, port, path, query, secure, ipv6) && host == sender) {
            out.serviceUrl = url;
            out.host = host;
            return true;
        }
        pos = end;
    }
    return false;
}

DeviceFinder::DeviceFinder(DeviceInfoDB* table, DeviceSettings settings, const std::wstring& modelListPath)
    : table_(table), settings_(std::move(settings)), handle_(Scoutline_Initialize()) {
    models_.SetPath(modelListPath);
    models_.Load();
}

DeviceFinder::~DeviceFinder() {
    Stop();
    if (handle_) Scoutline_Destroy(handle_);
}

bool DeviceFinder::Start(unsigned type) {
    if (!handle_) return false;
    if (!run_.load()) {
        // A finished thread must still be joined, because assigning to a joinable std::thread
        // terminates the program.
        if (thread_.joinable()) thread_.join();
        {
            std::lock_guard guard(queueLock_);
            queue_.clear();
        }
        // Raised before the thread starts, because ThreadProc leaves its loop as soon as it finds
        // the flag down.
        run_.store(true);
        thread_ = std::thread(&DeviceFinder::ThreadProc, this);
    }
    Scoutline_Start(handle_, type, &DeviceFinder::OnScoutlineReply, 10000, reinterpret_cast<long>(this));
    return true;
}

bool DeviceFinder::Stop() {
    if (!handle_) return false;
    // Lowered first, so that late replies are turned away at the callback and running jobs end at
    // their next test. The join below then waits for ThreadProc, which stops its pool before it
    // returns.
    run_.store(false);
    Scoutline_Stop(handle_);
    {
        std::lock_guard guard(queueLock_);
        queued_.notify_all();
    }
    // The views post the table's notifications to their own windows, so
    // joining here never holds up a worker that is notifying.
    if (thread_.joinable()) thread_.join();
    return true;
}

void DeviceFinder::OnScoutlineReply(unsigned int type, char* text, long user) {
    auto* self = reinterpret_cast<DeviceFinder*>(user);
    if (!self || !text || !self->run_.load()) return;
    std::string sender;
    // For ONVIF the sender's address is a second string, placed right behind the terminating zero
    // of the text.
    if (type == DiscoveryOnvif) sender = text + std::strlen(text) + 1;
    // The generation is taken on arrival, not at parsing, so a reply that was still queued when
    // the table's generation changed is refused later.
    self->QueueReply(text, type, self->table_->Generation(), sender);
}

bool DeviceFinder::QueueReply(const char* text, unsigned type, int generation, const std::string& sender) {
    if (!run_.load() || !text) return false;
    QueuedReply reply{type, text, sender, generation};
    std::lock_guard guard(queueLock_);
    for (const QueuedReply& q : queue_)
        if (q.type == type && q.text == reply.text && q.sender == sender) return false;
    if (queue_.size() >= kMaxQueued) return false;
    queue_.push_back(std::move(reply));
    queued_.notify_one();
    return true;
}

bool DeviceFinder::DequeueReply(QueuedReply& out) {
    std::lock_guard guard(queueLock_);
    if (queue_.empty() || !run_.load()) return false;
    out = std::move(queue_.front());
    queue_.pop_front();
    return true;
}

size_t DeviceFinder::QueueLength() {
    std::lock_guard guard(queueLock_);
    return queue_.size();
}

void DeviceFinder::ThreadProc() {
    common::ThreadPool pool;
    pool.Start();
    while (run_.load()) {
        {
            std::unique_lock guard(queueLock_);
            queued_.wait_for(guard, std::chrono::milliseconds(100),
                             [&] { return !queue_.empty() || !run_.load(); });
        }
        auto job = std::make_unique<ParseJob>();
        job->finder = this;
        if (!DequeueReply(job->reply)) continue;
        // The pool owns the job only once AddJob has accepted it; otherwise the unique_ptr frees
        // it.
        if (pool.AddJob(&ParseDiscoveryJob, job.get(), 0, &ReleaseJob)) job.release();
    }
    // Stop drops what is still queued and lets running parses end; they stop at their next flag test.
    pool.Stop();
}

bool DeviceFinder::AddDevice(const DeviceCommonInfo& record, int generation) {
    return generation == table_->Generation() && table_->Add(record);
}

bool DeviceFinder::UpdateDevice(const DeviceCommonInfo& record, int generation) {
    return generation == table_->Generation() && table_->Update(record);
}

void DeviceFinder::ParseVendorInfoReply(const std::string& text, int generation) {
    common::CXML xml;
    if (!xml.LoadXml(text.c_str()) || !run_.load()) return;
    pugi::xml_node info;
    xml.SelectSingleNode(info, L"//info");
    if (!info) return;
    auto attr = [&](const char* name) { return Widen(info.attribute(name).value()); };
    std::wstring ip = attr("ip"), linkLocal = attr("linklocal_ip"), wireless = attr("wireless_ip");
    std::wstring name = attr("name"), camName = attr("cam_name"), mac = attr("mac"), model = attr("model");
    std::wstring fw = attr("fw"), customerModel = attr("customer_model"), customer = attr("customer");
    int videoPort = Decimal(attr("video_port")), httpPort = Decimal(attr("http_port"));
    int httpsPort = Decimal(attr("https_port")), ssl = Decimal(attr("ssl"));
    if (ip.empty()) return;

    DeviceCommonInfo r;
    r.addresses = {ip, wireless, linkLocal};
    r.SetMacAddress(mac);
    if (!run_.load()) return;
    // The record is both the search key and the output of the lookup. The reply's values are
    // therefore written again below, so that they win over stored ones.
    bool known = table_->Find(r, r);
    if (!known) {
        r.SetUserName(settings_.defaultAccount.user.c_str());
        r.SetPassword(settings_.defaultAccount.password.c_str());
    }
    r.addresses = {ip, wireless, linkLocal};
    r.SetMacAddress(mac);
    r.name = camName.empty() ? name : camName;
    if (model.empty()) model = L"Unknown Device";
    r.modelName = model;
    if (r.modelType.empty()) {
        std::wstring key = models_.GetModelType(model);
        if (key.empty()) key = L"UnknownModel";
        r.modelType = key;
        r.classKey = key;
    }
    r.firmwareVersion = fw;
    r.videoPort = videoPort;
    r.httpPort = httpPort;
    r.httpsPort = httpsPort;
    r.displayModelName = customerModel.empty() ? model : customerModel;
    // Turns ssl into flag bits: 0 gives 1 (HTTP), 1 gives 2 (HTTPS), 2 gives 3 (both). A missing
    // attribute reads as 0, so it means HTTP; larger values leave the flags alone.
    if (ssl >= 0 && ssl <= 2) r.protocolFlags = ssl + 1;
    bool remembered = table_->ApplyRememberedCredentials(r);
    // The customer's account replaces the default one only for a new device without remembered
    // credentials, so an account already in use is not overwritten.
    if (!customer.empty() && !known && !remembered) {
        r.customer = customer;
        auto oem = settings_.oemAccounts.find(common::WideToUtf8(customer));
        if (oem != settings_.oemAccounts.end()) {
            r.SetUserName(oem->second.user.c_str());
            r.SetPassword(oem->second.password.c_str());
        }
    }
    if (!run_.load()) return;
    if (!known) {
        AddDevice(r, generation);
    } else if (UpdateDevice(r, generation) && !r.checkPending) {
        r.checkPending = true;
        UpdateDevice(r, generation);
    }
}

void DeviceFinder::ParseWsDiscoveryReply(const std::string& text, const std::string& sender, int generation) {
    ProbeMatchInfo match;
    if (!ReadProbeMatch(text, sender, match) || !run_.load()) return;
    std::wstring host = Widen(match.host), service = Widen(match.serviceUrl);
    DeviceCommonInfo r;
    r.addresses[0] = host;
    // Needed before GetOnvifServiceUrl below: the initial index 3 means no active address, and the
    // URL would be built without a host.
    r.activeAddressIndex = 0;
    r.onvifServiceUrl = service;
    bool vendor = IsVendorEndpoint(match.endpoint);
    std::wstring endpointMac;
    if (vendor) {
        endpointMac = MacFromHardwareAddress(match.endpoint.substr(match.endpoint.size() - 12));
        r.SetMacAddress(endpointMac);
        // The maker's own device: it may be offered the maker's default account.
        r.SetUserName(settings_.defaultAccount.user.c_str());
        r.SetPassword(settings_.defaultAccount.password.c_str());
    } else {
        table_->ApplyRememberedCredentials(r);
        COnvifManage onvif(10);
        std::string url = common::WideToUtf8(r.GetOnvifServiceUrl());
        onvif.Open(url.c_str(), r.GetUserName().c_str(), r.GetPassword().c_str(), nullptr, 8080, nullptr,
                   nullptr);
        _tds__GetNetworkInterfacesResponse* response = nullptr;
        // The flag is tested first so that no request goes out after Stop. If no interface is
        // returned, the record goes on without a MAC and is identified by its service address or
        // host.
        if (run_.load() && onvif.GetNetworkInterfaces(response) == 0 && response &&
            !response->NetworkInterfaces.empty() && response->NetworkInterfaces[0].Info) {
            r.SetMacAddress(MacFromHardwareAddress(response->NetworkInterfaces[0].Info->HwAddress));
        }
    }
    if (!run_.load()) return;
    bool known = table_->Find(r, r);
    r.addresses[0] = host;
    r.activeAddressIndex = 0;
    r.onvifServiceUrl = service;
    if (vendor) r.SetMacAddress(endpointMac);
    r.onvif = 1;
    r.protocolFlags = 3;
    if (!run_.load()) return;
    if (!known) {
        r.modelName = L"Unknown ONVIF Device";
        AddDevice(r, generation);
        return;
    }
    DeviceCommonInfo stored;
    if (table_->Find(r, stored)) {
        for (const std::wstring& a : stored.addresses)
            if (!a.empty() && a == host) r.addresses[0] = stored.addresses[0];
    }
    // The first update stores the merged data; if that record had no check pending, a second
    // update raises the flag.
    if (UpdateDevice(r, generation) && !r.checkPending) {
        r.checkPending = true;
        UpdateDevice(r, generation);
    }
}

}  // namespace devices
