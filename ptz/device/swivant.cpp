/*
 * Drives one PTZ device through at most one open back-end: http_, onvif_, or descriptor_ with the
 * builder_ inside it. Each initialisation first tears down what was open, opens the back-end for
 * the protocol id, and marks the object initialised only once that worked. The values it then
 * keeps let Reconnect replay the same set-up. DoPtzControl picks the path by which pointer is set,
 * and a non-zero result from a back-end tears the device down, so the next action needs a new
 * initialisation.
 */
#include "ptz/device/swivant.h"

#include <new>

#include "ptz/device/action_tables.h"
#include "ptz/http/swivant2.h"
#include "ptz/onvif/onvif_swivant.h"
#include "ptz/script/command_builder.h"
#include "ptz/script/protocol_descriptor.h"
#include "ptz/script/protocol_scripts.h"

namespace {

// Any address inside this library: its folder is where onvif.so lies beside it.
const char kInThisLibrary = 0;

// Speed scales differ between protocols, so both speeds start anew with each opened device instead
// of carrying over from the last one.
int InitialSpeed(EnumPtzProtocolID id) {
    switch (id) {
        case PTZ_VENTORA_IIE:
            return 35;
        case PTZ_TARVO:
            return 120;
        case PTZ_HTTP:
        case PTZ_HTTPS:
        case PTZ_ONVIF:
            return 4;
        default:
            return 3;
    }
}

}  // namespace

// A failed allocation gives null instead of an exception, and LiveObjects::Create passes that null
// on to the C caller.
CSwivant* CSwivant::CreateSwivant() {
    return new (std::nothrow) CSwivant;
}

void CSwivant::DestroySwivant(CSwivant* swivant) {
    delete swivant;
}

// Defined here, not in the header: the unique_ptr members need the full back-end types, which the
// header only declares.
CSwivant::CSwivant() = default;

// The back-end is released and disconnected while the members it uses still exist.
CSwivant::~CSwivant() {
    DestroyDevice();
}

// Returns 0 at once and touches no back-end.
int CSwivant::DoKeepAlive() {
    return 0;
}

// An id without a script gives an empty string, which OpenScript takes as a failure before it
// creates anything.
std::string CSwivant::ProtocolScript(int protocolId) const {
    const char* script = ptz::script::ScriptForProtocol(protocolId);
    return script ? script : "";
}

std::string CSwivant::OnvifModuleFolder() const {
    return COnvifSwivant::FolderOf(&kInThisLibrary);
}

// The old back-end goes first, so even a null info leaves the object closed. The texts in info
// must not point into this object's kept texts, because DestroyDevice clears those before they are
// read; Reconnect passes copies for this reason.
int CSwivant::InitializePtz(const _connect_info* info) {
    DestroyDevice();
    if (info == nullptr) return 0;
    // Only borrows the pointers of info, for the length of this call.
    const Proxy proxy{info->proxy_host, info->proxy_port, info->proxy_user, info->proxy_password};
    const EnumPtzProtocolID id = info->protocol_id;
    const SerialValues serial{info->dome_address, info->baud_rate, info->data_bits, info->parity,
                              info->stop_bits};
    int opened = 0;
    if (id == PTZ_HTTP || id == PTZ_HTTPS) {
        opened = OpenHttp(info->host, info->port, id == PTZ_HTTPS, proxy);
        // Works before Opened because SetHttpInfo asks for http_, not for initialized_. It also
        // keeps the CGI path, which is why cgiPath_ is not set with the other texts below.
        if (opened) SetHttpInfo(info->channel, info->cgi_path, info->user, info->password, HTTP_GET);
    } else if (id == PTZ_ONVIF) {
        opened = OpenOnvif(info->onvif_address, info->onvif_profile, info->user, info->password, proxy);
    } else {
        opened = OpenScript(info->host, info->port, id, serial, proxy);
    }
    // A failed open can leave a client, adapter or descriptor behind; this removes it.
    if (!opened) {
        DestroyDevice();
        return 0;
    }
    // From here on the device is open, so the values are worth keeping. Storing them earlier would
    // be useless, as DestroyDevice clears most of them on failure.
    Opened(info->host, info->port, id, serial);
    channel_ = info->channel;
    user_ = Kept(info->user);
    password_ = Kept(info->password);
    onvifAddress_ = Kept(info->onvif_address);
    onvifProfile_ = Kept(info->onvif_profile);
    proxyHost_ = Kept(info->proxy_host);
    proxyPort_ = info->proxy_port;
    proxyUser_ = Kept(info->proxy_user);
    proxyPassword_ = Kept(info->proxy_password);
    return 1;
}

// PTZ_ONVIF matches neither branch, so opened stays 0 and the call ends with the object closed. No
// proxy is used: an empty Proxy has a null host, which means a direct connection.
int CSwivant::InitializePtz(const char* host, unsigned short port, EnumPtzProtocolID id, int domeAddress,
                            int baudRate, int dataBits, int parity, int stopBits) {
    DestroyDevice();
    const SerialValues serial{domeAddress, baudRate, dataBits, parity, stopBits};
    int opened = 0;
    if (id == PTZ_HTTP || id == PTZ_HTTPS)
        opened = OpenHttp(host, port, id == PTZ_HTTPS, Proxy{});
    else if (id != PTZ_ONVIF)
        opened = OpenScript(host, port, id, serial, Proxy{});
    if (!opened) {
        DestroyDevice();
        return 0;
    }
    Opened(host, port, id, serial);
    return 1;
}

// Sets its state itself instead of calling Opened, so host_, port_ and serial_ still hold what an
// earlier device left there. After a failure initialized_ is 0, and the next DoPtzControl returns
// -1 and removes the adapter that stayed.
int CSwivant::InitializeOnvifPtz(const char* address, const char* profile, const char* user,
                                 const char* password) {
    DestroyDevice();
    Proxy proxy;
    // The host stays null, so the connection is direct whatever the port says.
    proxy.port = 8080;
    if (!OpenOnvif(address, profile, user, password, proxy)) return 0;  // the unopened adapter stays
    protocolId_ = PTZ_ONVIF;
    initialized_ = 1;
    lastCommand_ = -1;
    panSpeed_ = tiltSpeed_ = InitialSpeed(PTZ_ONVIF);
    return 1;
}

// The client is stored before it connects, so a failed one is still in http_ and the caller has to
// destroy it.
int CSwivant::OpenHttp(const char* host, unsigned short port, int tls, const Proxy& proxy) {
    http_ = std::make_unique<CSwivant2>();
    return http_->Connect(host, port, tls, proxy.host, proxy.port, proxy.user, proxy.password);
}

// As with OpenHttp, the adapter is already in onvif_ when Open fails.
int CSwivant::OpenOnvif(const char* address, const char* profile, const char* user, const char* password,
                        const Proxy& proxy) {
    onvif_ = std::make_unique<COnvifSwivant>(OnvifModuleFolder());
    return onvif_->Open(address, profile, user, password, proxy.host, proxy.port, proxy.user, proxy.password);
}

// Goes from script to descriptor to builder to connection to serial set-up, and gives up at the
// first step that fails. The return values differ: LoadScript and the two connect calls report
// success as 0, while this method reports it as non-zero.
int CSwivant::OpenScript(const char* host, unsigned short port, int id, const SerialValues& serial,
                         const Proxy& proxy) {
    std::string script = ProtocolScript(id);
    if (script.empty()) return 0;
    descriptor_ = std::make_unique<ptz::script::PtzProtocolDescriptor>(id, std::move(script));
    // Points into descriptor_ and owns nothing, so it must be set to null whenever the descriptor
    // goes.
    builder_ = &descriptor_->Builder();
    if (builder_->LoadScript(*descriptor_) != 0) return 0;
    builder_->SetAddress(serial.domeAddress);
    const int connected =
        proxy.host ? builder_->ConnectViaProxy(host, port, proxy.host, proxy.port, proxy.user, proxy.password)
                   : builder_->Connect(host, port);
    if (connected != 0) return 0;
    // Only a connected bridge matters here, not what the set-up's send gave.
    return builder_->SetupSerial(1, serial.baudRate, serial.dataBits, serial.parity, serial.stopBits);
}

// lastCommand_ must go back to -1 here. Otherwise _DoPtzControlOnvif could take the first action
// on the new device for a repeat of the last one on the old device and drop it.
void CSwivant::Opened(const char* host, unsigned short port, EnumPtzProtocolID id,
                      const SerialValues& serial) {
    initialized_ = 1;
    lastCommand_ = -1;
    host_ = Kept(host);
    port_ = port;
    protocolId_ = id;
    serial_ = serial;
    panSpeed_ = tiltSpeed_ = InitialSpeed(id);
}

// Can be called at any time, also twice in a row, since each step copes with a back-end that is
// not there. builder_ is used and cleared before descriptor_ is reset, because the builder belongs
// to the descriptor.
void CSwivant::DestroyDevice() {
    initialized_ = 0;
    if (builder_) {
        builder_->Release();
        builder_->Disconnect();
        builder_ = nullptr;
    }
    descriptor_.reset();
    if (http_) http_->Disconnect();
    http_.reset();
    onvif_.reset();
    cgiPath_ = user_ = password_ = proxyHost_ = proxyUser_ = proxyPassword_ = std::nullopt;
    onvifAddress_ = onvifProfile_ = std::nullopt;
    proxyPort_ = 0;
}

// A channel other than 0 is kept even when the action is then refused. The order of the tests
// matters: the state and the action's range are checked before any back-end is asked.
int CSwivant::DoPtzControl(EnumPtzAction action, int value, unsigned int channel) {
    if (channel != 0) channel_ = channel;
    int result = -1;
    if (!initialized_)
        result = -1;
    else if (action < PTZ_STOP || action > PTZ_SMART_FOCUS)
        return -1;  // no such action: nothing is sent (never a stop in its place), the back-end stays open
    else if (http_)
        result = _DoPtzControlV2(action, value);
    else if (onvif_ && !SendsOnvif(action))
        return -1;  // nothing goes to the camera, and the back-end stays open
    else if (onvif_)
        result = _DoPtzControlOnvif(action, value);
    else if (builder_)
        result = _DoPtzControlV1(action, value);
    // The two early returns above skip this, so a refused action costs no connection. A failure
    // also clears initialized_, so Reconnect then returns 0 and the caller has to initialise
    // again.
    if (result != 0) DestroyDevice();
    return result;
}

int CSwivant::_DoPtzControlV2(EnumPtzAction& action, int value) {
    if (value > 0 && (action == PTZ_UP || action == PTZ_DOWN)) panSpeed_ = value;
    if (value > 0 && (action == PTZ_LEFT || action == PTZ_RIGHT)) tiltSpeed_ = value;
    const auto query = ptz::device::HttpQueryFor(action, {channel_, panSpeed_, tiltSpeed_, value});
    // An action without a query counts as done: nothing is sent, and the 0 keeps DoPtzControl from
    // closing the client.
    if (!query) return 0;
    return http_->DoPtzControl(query->c_str(), HTTP_GET);
}

bool CSwivant::SendsOnvif(int action) {
    return ptz::device::OnvifCallFor(action).kind != ptz::device::OnvifCall::kNothing;
}

// Drops an action equal to the last one, so a repeated request does not send the same call again.
// For example PTZ_UP, PTZ_UP, PTZ_STOP, PTZ_UP sends three calls: the second is dropped, and the
// stop in between lets the last one through. Here lastCommand_ holds an action, while the script
// back-end stores script command numbers in it.
int CSwivant::_DoPtzControlOnvif(EnumPtzAction& action, int) {
    if (action == lastCommand_) return 0;
    const ptz::device::OnvifCall call = ptz::device::OnvifCallFor(action);
    int result = 0;
    if (call.kind == ptz::device::OnvifCall::kMove) result = onvif_->Move(call.pan, call.tilt);
    if (call.kind == ptz::device::OnvifCall::kZoom) result = onvif_->Zoom(call.zoom);
    if (call.kind == ptz::device::OnvifCall::kStop) result = onvif_->Stop();
    // Set even when the call failed: DoPtzControl then closes the device, and the next successful
    // initialisation resets it to -1.
    lastCommand_ = action;
    return result;
}

// An unknown number gives PTZ_VENTORA_II, so a caller cannot tell it from a real match. No number
// leads to PTZ_ONVIF; that id has to be chosen in another way.
EnumPtzProtocolID CSwivant::GetEnumPtzProtocolID(int type) {
    switch (type) {
        case 1:
            return PTZ_VENTORA_IIE;
        case 2:
            return PTZ_PELCO_D;
        case 3:
            return PTZ_PELCO_P;
        case 4:
            return PTZ_PHILIPS;
        case 5:
            return PTZ_ULTRA_IV;
        case 6:
            return PTZ_SAMSUNG;
        case 7:
            return PTZ_TARVO;
        case 900:
        case 901:
        case 902:
            return PTZ_HTTP;
        case 999:
            return PTZ_HTTPS;
        default:
            return PTZ_VENTORA_II;
    }
}

// Unlike in DoPtzControl, a channel of 0 is stored as it is. The pointers must not come from this
// object's own kept texts, because those are overwritten before SetBaseUrl reads the pointers.
int CSwivant::SetHttpInfo(unsigned int channel, const char* cgiPath, const char* user, const char* password,
                          _HTTP_METHOD method) {
    if (!http_) return 0;
    channel_ = channel;
    cgiPath_ = Kept(cgiPath);
    user_ = Kept(user);
    password_ = Kept(password);
    method_ = method;
    http_->SetBaseUrl(cgiPath, user, password);
    return 1;
}

// Builds a _connect_info from the kept values and runs the normal initialisation with it. If that
// fails, the object is closed and the texts are gone, so a second Reconnect returns 0.
int CSwivant::Reconnect() {
    if (!initialized_) return 0;
    // Copies: the new initialisation clears the kept texts first.
    const Text host = host_, user = user_, password = password_, cgiPath = cgiPath_;
    const Text onvifAddress = onvifAddress_, onvifProfile = onvifProfile_;
    const Text proxyHost = proxyHost_, proxyUser = proxyUser_, proxyPassword = proxyPassword_;
    // Holds pointers into the copies above, which therefore have to live until the end of this
    // method. Absent texts become null again, so a device opened without a proxy is also reopened
    // without one.
    _connect_info info;
    info.host = Pointer(host);
    info.port = port_;
    info.user = Pointer(user);
    info.password = Pointer(password);
    info.channel = channel_;
    info.cgi_path = Pointer(cgiPath);
    info.protocol_id = protocolId_;
    info.dome_address = serial_.domeAddress;
    info.baud_rate = serial_.baudRate;
    info.data_bits = serial_.dataBits;
    info.parity = serial_.parity;
    info.stop_bits = serial_.stopBits;
    info.onvif_address = Pointer(onvifAddress);
    info.onvif_profile = Pointer(onvifProfile);
    info.proxy_host = Pointer(proxyHost);
    info.proxy_port = proxyPort_;
    info.proxy_user = Pointer(proxyUser);
    info.proxy_password = Pointer(proxyPassword);
    const int result = InitializePtz(&info);
    if (result && http_) SetHttpInfo(info.channel, info.cgi_path, info.user, info.password, method_);
    return result;
}
