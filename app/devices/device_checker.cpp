/*
 * Finds out in the background whether devices answer and accept their account, and writes the
 * result back to the device table. A checker thread works in rounds: it copies the table, picks
 * the pending records, orders them and queues a job for each on a thread pool. A job runs
 * RunCheck, which asks by HTTP or ONVIF on its own copy of the record and ends in WriteResult,
 * where the change is merged into the record as it stands by then. The states written are 0 for a
 * good answer, 1 for a refused account, 2 for a failure and -1 for an ONVIF session that did not
 * open. Stopping sets stop_ first and then closes the registered ONVIF sessions, so that blocked
 * checks can end.
 */
#include "app/devices/device_checker.h"

#include <algorithm>
#include <cctype>
#include <cwchar>
#include <memory>
#include <vector>

#include "common/form_encode.h"
#include "common/http_request.h"
#include "common/text.h"
#include "common/thread_pool.h"
#include "onvif/onvif_manage.h"

namespace devices {

namespace {

// Carries its own copy of the record, because a job can outlive the round whose list it came from.
struct CheckJob {
    DeviceChecker* checker;
    DeviceCommonInfo record;
    int generation;
};

void RunCheckJob(void* argument, int) {
    // Takes ownership, so the job is freed however the check ends.
    std::unique_ptr<CheckJob> job(static_cast<CheckJob*>(argument));
    job->checker->RunCheck(job->record, job->generation);
}

// Given to the pool along with RunCheckJob. As RunCheckJob frees its own job, this one must be
// called just for jobs that never ran, or the job would be freed twice.
void ReleaseCheckJob(void* argument) {
    delete static_cast<CheckJob*>(argument);
}

// ok means that an HTTP answer came back, whatever its status: a 401 has ok true and status 401, a
// failed connection has ok false.
struct Exchange {
    bool ok = false;
    int status = 0;
    std::string body;
};

Exchange Request(const char* path, const std::string& body, const std::string& host, uint16_t port,
                 bool https, const DeviceCommonInfo& r, uint32_t timeoutMs) {
    common::CHTTPRequest request;
    // Every check reads a short text ("/config.txt" the longest), in the background for each listed device.
    request.SetBodyLimit(common::CHTTPRequest::kMaxConfigText);
    Exchange e;
    std::string user = r.GetUserName(), password = r.GetPassword();
    // An empty body selects GET, any other body POST, so callers pass {} to read a page.
    int method = body.empty() ? common::CHTTPRequest::kGet : common::CHTTPRequest::kPost;
    e.ok = request.ExecuteRequest(path, body.empty() ? nullptr : body.c_str(), host.c_str(), port,
                                  static_cast<uint32_t>(body.size()), method, user.c_str(), password.c_str(),
                                  https ? 1 : 0, timeoutMs) == 1 &&
           request.StatusCode() != 0;
    e.status = request.StatusCode();
    // Copied by length, as the text belongs to request, which ends with this function.
    e.body.assign(request.Body().Text(), request.Body().Length());
    return e;
}

// Chooses HTTP before HTTPS when both bits are set. On false, port and https are left unset and
// must not be read.
bool PortFor(const DeviceCommonInfo& r, uint16_t& port, bool& https) {
    if (r.protocolFlags & 1) {
        port = static_cast<uint16_t>(r.httpPort);
        https = false;
        return true;
    }
    if (r.protocolFlags & 2) {
        port = static_cast<uint16_t>(r.httpsPort);
        https = true;
        return true;
    }
    return false;
}

}  // namespace

DeviceChecker::DeviceChecker(DeviceInfoDB* table, VXDeviceSpec* spec) : table_(table), spec_(spec) {}

DeviceChecker::~DeviceChecker() {
    // Destroying a std::thread that is still joinable would terminate the program, so the thread
    // is joined here at the latest.
    Stop();
}

void DeviceChecker::Start() {
    if (thread_.joinable()) return;
    // Cleared before the thread starts; a flag left over from an earlier Stop would end the new
    // loop before its first round.
    stop_.store(false);
    thread_ = std::thread(&DeviceChecker::ThreadProc, this);
}

bool DeviceChecker::Stop() {
    if (!thread_.joinable()) return false;
    // Set before the sessions are closed: an ONVIF check that registers too late to be closed then
    // sees the flag in its test right after registering. HTTP requests are not registered, so a
    // running one is not cut short and can hold up the join.
    stop_.store(true);
    AbortPendingSessions();
    thread_.join();
    return true;
}

uint32_t DeviceChecker::TimeoutFor(const DeviceCommonInfo& r) const {
    return (r.checkState == 2 || r.modelType == L"Ostrel") ? timeouts_.slowMs : timeouts_.normalMs;
}

// The pool lives as long as this thread, so its workers are reused from round to round.
void DeviceChecker::ThreadProc() {
    common::ThreadPool pool;
    pool.Start();
    pool.SetDeduplication(true);
    while (!stop_.load()) {
        ++rounds_;
        DeviceList all;
        table_->GetDeviceList(all);
        int generation = table_->Generation();
        // These pointers lead into all, which stays unchanged until the round ends.
        std::vector<const DeviceCommonInfo*> selection;
        for (const DeviceCommonInfo& d : all) {
            if (d.checkPending) selection.push_back(&d);
        }
        OrderLongestFirst(selection);
        for (const DeviceCommonInfo* d : selection) {
            if (stop_.load()) break;
            int key = 0;
            std::wstring mac = d->GetMacAddress();
            if (!mac.empty()) {
                // A MAC keeps its number over all rounds, which lets the pool recognise a device
                // whose earlier check is still there. Numbers start at 1: the first MAC gets 1,
                // the second 2, and the first gets 1 again next round. Records without a MAC share
                // 0. Only this thread touches keys_, so no lock is needed.
                auto [it, added] = keys_.try_emplace(mac, nextKey_);
                if (added) ++nextKey_;
                key = it->second;
            }
            auto job = std::make_unique<CheckJob>(CheckJob{this, *d, generation});
            // Ownership passes to the pool only when it takes the job; when it refuses, the
            // unique_ptr frees the job here.
            if (pool.AddJob(&RunCheckJob, job.get(), key, &ReleaseCheckJob)) job.release();
        }
        // The round does not wait for its last checks: with 4 workers the wait ends once the pool
        // counts 4 jobs or fewer.
        while (!stop_.load() && pool.JobCount() > static_cast<size_t>(pool.WorkerCount()))
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(roundPauseMs_.load());
        // Waits in slices of 20 ms so that Stop is not held up by the whole pause. The pause
        // length was read once above, so a change applies from the next round on.
        while (!stop_.load() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    pool.Stop();  // queued checks are dropped, running ones end
    AbortPendingSessions();
}

// A round lasts as long as its last check: a check with the long time-out
// started near the end would keep the round going long after the others are
// done. So checks that may take longest start first (the long time-out, then
// those not known to answer), each group in table order.
void DeviceChecker::OrderLongestFirst(std::vector<const DeviceCommonInfo*>& selection) const {
    // Lower ranks start first. With the default time-outs, a failed "Pardeen" (state 2) gets 0, an
    // "Ostrel" in state 0 gets 1, a "Pardeen" in state -1 gets 2 and one in state 0 gets 3.
    auto rank = [this](const DeviceCommonInfo* d) {
        return (TimeoutFor(*d) == timeouts_.slowMs ? 0 : 2) + (d->checkState != 0 ? 0 : 1);
    };
    std::stable_sort(selection.begin(), selection.end(),
                     [&](const DeviceCommonInfo* a, const DeviceCommonInfo* b) { return rank(a) < rank(b); });
}

void DeviceChecker::AbortPendingSessions() {
    // The lock keeps the sessions alive during the loop: a check must take it to remove its entry
    // before its session object is destroyed.
    std::lock_guard guard(lock_);
    for (auto& [id, session] : sessions_) {
        session->CloseSocket();
        session->Close();
    }
}

// A record that is neither a vendor device nor ONVIF is not asked, and nothing is written for it.
void DeviceChecker::RunCheck(const DeviceCommonInfo& record, int generation) {
    if (record.IsVendorDevice())
        CheckDeviceHttp(record, TimeoutFor(record), generation);
    else if (record.onvif)
        CheckDeviceOnvif(record, generation);
}

// Applies change to a fresh copy of the table's record, not to the one the check started with, so
// fields that change does not set keep what was written meanwhile. A device that has left the
// table is not added again. The result is also dropped when the table's generation has moved on
// since the round began.
template <typename Change>
void DeviceChecker::WriteResult(const DeviceCommonInfo& record, int generation, bool evenWhenStopping,
                                Change change) {
    if (stop_.load() && !evenWhenStopping) return;
    DeviceCommonInfo stored;
    if (!table_->Find(record, stored)) return;
    // The user gave another account while this check ran: its answer is not the
    // new account's, and the device stays pending for the next round to ask with it.
    if (stored.GetUserName() != record.GetUserName() || stored.GetPassword() != record.GetPassword()) return;
    change(stored);
    stored.checkPending = false;
    if (table_->Generation() == generation) table_->Update(stored);
}

// Tries the addresses in slots 0, 2 and 1 until one answers. The first answer decides: any status
// but 200 ends the search with an empty type. If slot 0 is silent and slot 2 returns 200 with
// model_type PNVR, the result is "Quorrin2" and activeAddressIndex becomes 2.
std::wstring DeviceChecker::ReadConfigModelType(DeviceCommonInfo& r, uint32_t timeoutMs, bool& needsLogin) {
    needsLogin = false;
    uint16_t port;
    bool https;
    if (!PortFor(r, port, https)) return {};
    for (int slot : {0, 2, 1}) {
        std::wstring address = r.GetAddress(slot);
        if (stop_.load()) return {};
        if (address.empty()) continue;
        Exchange e = Request("/config.txt", {}, common::WideToAnsi(address), port, https, r, timeoutMs);
        if (!e.ok) continue;
        needsLogin = e.status == 401;
        if (e.status != 200) return {};
        KeyValueMap config(e.body.c_str());
        std::wstring type = config.Get(L"model_type");
        if (slot != 0) r.activeAddressIndex = slot;
        if (type == L"N1" || type == L"N2") return L"Quorrin";
        if (type == L"PNVR") return L"Quorrin2";
        // Any other model_type falls into this family.
        return L"Pardeen3";
    }
    return {};
}

// Works in three steps: find the family, ask that family's own page for the log-in state, then
// read the configuration for upgrade flags and stream port. r is a private copy; the table changes
// in WriteResult alone.
void DeviceChecker::CheckDeviceHttp(DeviceCommonInfo r, uint32_t timeoutMs, int generation) {
    uint16_t port;
    bool https;
    if (!PortFor(r, port, https)) {
        // Without a usable protocol there is nothing to ask, and the failure is written even
        // during a stop.
        WriteResult(r, generation, true, [](DeviceCommonInfo& s) { s.checkState = 2; });
        return;
    }
    bool configNeedsLogin = false;
    std::wstring fromConfig = ReadConfigModelType(r, timeoutMs, configNeedsLogin);
    // Only an unknown model takes the type from the configuration; a known one keeps its own.
    if (r.modelType == L"UnknownModel" && !fromConfig.empty()) r.modelType = r.classKey = fromConfig;
    // A device whose address was never chosen is reached at its wired address.
    if (r.activeAddressIndex == 3) r.activeAddressIndex = 0;
    std::string host = common::WideToAnsi(r.GetActiveAddress());
    // A reference, so it sees the type that may just have been filled in above.
    const std::wstring& key = r.modelType;
    bool written = true;
    if (stop_.load()) {
        return;
    } else if (key == L"Ostrel" || key == L"Pardeen" || key == L"Pardeen2" || key == L"Pardeen3") {
        Exchange e = Request("/system/network.php", "app=get", host, port, https, r, timeoutMs);
        r.checkState = !e.ok ? 2 : e.status == 200 ? 0 : e.status == 401 ? 1 : 2;
    } else if (key == L"Wistra") {
        // The account travels in the form body, never in the URL.
        std::string body = "app=get&user=" + common::FormEncode(r.GetUserName()) +
                           "&pwd=" + common::FormEncode(r.GetPassword());
        Exchange e = Request("/admin/network.html", body, host, port, https, r, timeoutMs);
        if (!e.ok || e.status != 200) {
            r.checkState = 2;
        } else {
            KeyValueMap reply;
            reply.ParseAnsi(e.body.c_str());
            // This page reports a refused account inside a 200 answer, as res=e, so the status
            // alone is not enough.
            r.checkState = reply.Get(L"res") == L"e" ? 1 : 0;
        }
    } else if (key == L"Quorrin" || key == L"Quorrin2") {
        // The two families differ in the page asked and in how other statuses count: after a 500,
        // for example, "Quorrin" keeps its earlier state while "Quorrin2" gets 2.
        bool first = key == L"Quorrin";
        Exchange e = Request(first ? "/setup.php?setup_code=1040100" : "/setup.cgi?setup_code=1040100", {},
                             host, port, https, r, timeouts_.nvrMs);
        if (!e.ok)
            r.checkState = 2;
        else if (e.status == 200)
            r.checkState = 0;
        else if (e.status == 401)
            r.checkState = 1;
        else if (!first)
            r.checkState = 2;
    } else if (configNeedsLogin) {
        // The device wants an account before it tells its kind; asked again
        // once the account changes or the user checks it.
        r.checkState = 1;
    } else {
        // The family is still unknown and no log-in was asked for, so nothing is written and the
        // record stays pending for the next round.
        written = false;
    }
    if (!written) return;
    if (!stop_.load() && r.IsVendorDevice() && r.checkState != 2 && !configNeedsLogin) {
        Exchange e = Request("/config.txt", {}, host, port, https, r, timeoutMs);
        if (e.ok && e.status == 200) {
            // Stored before the "Quorrin2" branch below, which reads the stream port back from
            // this cache.
            spec_->SetConfigText(r.GetMacAddress(), common::AnsiToWide(e.body.c_str()));
            r.cameraModuleUpgrade = e.body.find("CAM_MOD_UPDATE") != std::string::npos;
            r.ptzModuleUpgrade = e.body.find("PTZ_MOD_UPDATE") != std::string::npos;
            KeyValueMap config(e.body.c_str());
            r.analyticsUpgrade = config.Get(L"vca_option").find(L"UPDATE") != std::wstring::npos;
            if (key == L"Quorrin2") {
                KeyValueMap cached;
                // 0 stands for no port learnt. An empty or non-numeric value also ends as 0, and
                // the write below then leaves the table's port alone.
                r.streamPort = 0;
                if (spec_->Find(r.GetMacAddress(), cached)) {
                    std::wstring v = cached.Get(L"tcp_stream_port");
                    r.streamPort = v.empty() ? 0 : static_cast<int>(std::wcstol(v.c_str(), nullptr, 10));
                }
            }
        }
    }
    // Capturing by reference works because WriteResult calls the lambda before it returns.
    WriteResult(r, generation, false, [&](DeviceCommonInfo& s) {
        s.activeAddressIndex = r.activeAddressIndex;
        s.checkState = r.checkState;
        s.cameraModuleUpgrade = r.cameraModuleUpgrade;
        s.ptzModuleUpgrade = r.ptzModuleUpgrade;
        s.analyticsUpgrade = r.analyticsUpgrade;
        if (s.modelType == L"UnknownModel") s.modelType = r.modelType;
        if (s.classKey == L"UnknownModel") s.classKey = r.modelType;
        if (key == L"Quorrin2" && r.streamPort != 0) s.streamPort = r.streamPort;
    });
}

// Asks in order for the network interfaces, device information, host name and protocols, testing
// stop_ between the calls. Where a needed answer is missing after log-in it returns without
// writing, so the device stays pending and is asked again next round.
void DeviceChecker::CheckDeviceOnvif(DeviceCommonInfo r, int generation) {
    if (stop_.load()) return;
    COnvifManage onvif(10);
    // Lists the session under this thread's id so that AbortPendingSessions can close it. Declared
    // after onvif, it is destroyed first on every return path, so the map never holds a pointer to
    // a destroyed session.
    struct Registration {
        DeviceChecker* self;
        Registration(DeviceChecker* c, COnvifManage* s) : self(c) {
            std::lock_guard guard(self->lock_);
            self->sessions_[std::this_thread::get_id()] = s;
        }
        ~Registration() {
            std::lock_guard guard(self->lock_);
            self->sessions_.erase(std::this_thread::get_id());
        }
    } registration(this, &onvif);
    if (stop_.load()) return;

    std::string url = common::WideToAnsi(r.GetOnvifServiceUrl());
    if (onvif.Open(url.c_str(), r.GetUserName().c_str(), r.GetPassword().c_str(), nullptr, 8080, nullptr,
                   nullptr) != 0) {
        WriteResult(r, generation, false, [](DeviceCommonInfo& s) { s.checkState = -1; });
        return;
    }
    _tds__GetNetworkInterfacesResponse* interfaces = nullptr;
    int result = onvif.GetNetworkInterfaces(interfaces);
    if (result != 0) {
        int state = result == kOnvifNotAuthorized ? 1 : 2;
        WriteResult(r, generation, false, [&](DeviceCommonInfo& s) { s.checkState = state; });
        return;
    }
    if (!interfaces || interfaces->NetworkInterfaces.empty() || !interfaces->NetworkInterfaces[0].Info)
        return;
    // The first interface alone supplies the MAC.
    std::wstring mac = MacFromHardwareAddress(interfaces->NetworkInterfaces[0].Info->HwAddress);
    if (mac.empty()) return;
    r.SetMacAddress(mac);
    if (stop_.load()) return;
    _tds__GetDeviceInformationResponse* info = nullptr;
    if (onvif.GetDeviceInformation(info) != 0 || !info) return;
    r.modelName = r.displayModelName = common::AnsiToWide(info->Model);
    r.firmwareVersion = common::AnsiToWide(info->FirmwareVersion);
    if (stop_.load()) return;
    // A name already in the record is kept; the host name is asked for only when there is none.
    if (r.name.empty()) {
        _tds__GetHostnameResponse* hostname = nullptr;
        if (onvif.GetHostname(hostname) != 0 || !hostname) return;
        r.name = hostname->HostnameInformation && hostname->HostnameInformation->Name
                     ? common::AnsiToWide(*hostname->HostnameInformation->Name)
                     : std::wstring();
    }
    if (stop_.load()) return;
    _tds__GetNetworkProtocolsResponse* protocols = nullptr;
    onvif.GetNetworkProtocols(protocols);
    // Defaults for a device that does not list its protocols; the result of the call above is not
    // needed, as a null response leaves these in place.
    r.httpPort = 80;
    r.httpsPort = 443;
    r.protocolFlags = 0;
    if (protocols) {
        for (const tt__NetworkProtocol& p : protocols->NetworkProtocols) {
            if (!p.Enabled || p.Port.empty()) continue;
            if (p.Name == tt__NetworkProtocolType__HTTP) {
                r.httpPort = p.Port[0];
                r.protocolFlags |= 1;
            } else if (p.Name == tt__NetworkProtocolType__HTTPS) {
                r.httpsPort = p.Port[0];
                r.protocolFlags |= 2;
            }
        }
    }
    // HTTP is preferred, then HTTPS. With HTTP disabled and HTTPS enabled on 8443 the flags are 2
    // and videoPort is 8443; with neither it is 554.
    r.videoPort = (r.protocolFlags & 1) ? r.httpPort : (r.protocolFlags & 2) ? r.httpsPort : 554;
    // The table's record is found by its service address: the MAC it may lack is what this check learnt.
    DeviceCommonInfo lookup = r;
    lookup.SetMacAddress(L"");
    if (stop_.load()) return;
    WriteResult(lookup, generation, false, [&](DeviceCommonInfo& s) {
        s.SetMacAddress(r.GetMacAddress());
        s.modelName = r.modelName;
        s.displayModelName = r.displayModelName;
        s.firmwareVersion = r.firmwareVersion;
        s.name = r.name;
        s.videoPort = r.videoPort;
        s.httpPort = r.httpPort;
        s.httpsPort = r.httpsPort;
        s.protocolFlags = r.protocolFlags;
        s.checkState = 0;
    });
}

}  // namespace devices
