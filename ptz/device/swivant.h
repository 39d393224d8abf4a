#pragma once
// CSwivant: one PTZ device behind one of three back-ends, picked by the
// protocol id: a protocol script over an encoder's serial bridge, the HTTP
// CGI client (998 plain, 999 TLS) or the ONVIF adapter (1000). Used by one
// thread at a time; every call blocks until its request is sent (and, over
// HTTP, answered). Construction and destruction alone send nothing.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "ptz/ptz_types.h"

class CSwivant2;
class COnvifSwivant;
namespace ptz::script {
class PtzProtocolDescriptor;
class PtzCommandBuilder;
}  // namespace ptz::script

class CSwivant : public CPTZInterface {
public:
    // A new object, or null when out of memory; DestroySwivant ignores null.
    static CSwivant* CreateSwivant();
    static void DestroySwivant(CSwivant* swivant);

    CSwivant();
    virtual ~CSwivant();
    CSwivant(const CSwivant&) = delete;
    CSwivant& operator=(const CSwivant&) = delete;

    // Opens the back-end of info->protocol_id: 1, or 0 with no back-end left.
    int InitializePtz(const _connect_info* info);
    // The same without proxy; no ONVIF (0); an HTTP device needs SetHttpInfo next.
    int InitializePtz(const char* host, unsigned short port, EnumPtzProtocolID id, int domeAddress,
                      int baudRate, int dataBits, int parity, int stopBits);
    // Opens the ONVIF adapter without proxy. A failure keeps the unopened
    // adapter; the values are not kept, so Reconnect cannot restore it.
    int InitializeOnvifPtz(const char* address, const char* profile, const char* user, const char* password);
    // Closes the back-end and forgets path, account, proxy and ONVIF texts;
    // host, port, channel, id, serial values and speeds stay.
    void DestroyDevice();
    int IsInitialized() const { return initialized_; }

    // 0 on success, negative on failure; any non-zero result closes the
    // back-end first. A non-zero channel replaces the kept one.
    int DoPtzControl(EnumPtzAction action, int value, unsigned int channel);

    // Act only while initialised and for a speed above 0.
    void SetPanSpeed(int speed);
    void SetTiltSpeed(int speed);
    int GetPanSpeed() const { return panSpeed_; }
    int GetTiltSpeed() const { return tiltSpeed_; }
    // Menu speeds on and off, script back-end only.
    void SetOsdMode();
    void SetPtzMode();

    // Script back-end only: -1 without it or when not initialised.
    int SetDomeID(int id);
    int SetDomeBaudRate(int baudRate);
    int SetDomePosition(unsigned short pan, unsigned short tilt, unsigned short zoom);
    // The frame's size when a position came (a payload of 6 bytes or more), else -1.
    int GetDomePosition(unsigned short& pan, unsigned short& tilt, unsigned short& zoom,
                        unsigned long timeoutMs);

    // The protocol id of a device configuration's protocol number.
    static EnumPtzProtocolID GetEnumPtzProtocolID(int type);
    // HTTP back-end only (else 0): keeps the values and sets the client's path and account.
    int SetHttpInfo(unsigned int channel, const char* cgiPath, const char* user, const char* password,
                    _HTTP_METHOD method);
    // Opens the kept back-end again: 0 when not initialised, else InitializePtz's result.
    int Reconnect();

    unsigned int GetChannel() const { return channel_; }
    void SetChannel(unsigned int channel) { channel_ = channel; }

protected:
    int DoAction(int command);
    int _DoPtzControlV1(EnumPtzAction& action, int value);
    int _DoPtzControlV2(EnumPtzAction& action, int value);
    // The ONVIF back-end has a call for action (focus, iris, presets and
    // the tours have none).
    static bool SendsOnvif(int action);
    int _DoPtzControlOnvif(EnumPtzAction& action, int value);
    int StopCurrentAction();
    int DoKeepAlive() override;

    // Where a protocol id's script comes from (the scripts built into the
    // library; empty when the id has none) and where onvif.so is looked for
    // (this library's folder). Tests replace them.
    virtual std::string ProtocolScript(int protocolId) const;
    virtual std::string OnvifModuleFolder() const;

private:
    using Text = std::optional<std::string>;
    static const char* Pointer(const Text& text) { return text ? text->c_str() : nullptr; }
    static Text Kept(const char* text) { return text ? Text(text) : std::nullopt; }

    struct SerialValues {
        int domeAddress = 1, baudRate = 9600, dataBits = 8, parity = 0, stopBits = 1;
    };
    struct Proxy {
        const char* host = nullptr;  // null: a direct connection
        unsigned short port = 0;
        const char* user = nullptr;
        const char* password = nullptr;
    };

    // Each opens its back-end: 1, or 0 (the caller then destroys what is left).
    int OpenHttp(const char* host, unsigned short port, int tls, const Proxy& proxy);
    int OpenScript(const char* host, unsigned short port, int id, const SerialValues& serial,
                   const Proxy& proxy);
    int OpenOnvif(const char* address, const char* profile, const char* user, const char* password,
                  const Proxy& proxy);
    // Marks the object initialised with these values and the id's initial speeds.
    void Opened(const char* host, unsigned short port, EnumPtzProtocolID id, const SerialValues& serial);
    int SendDomeSetting(uint8_t command, uint8_t first, uint8_t second);
    int MenuSpeed() const;

    unsigned int channel_ = 1;
    EnumPtzProtocolID protocolId_ = PTZ_VENTORA_II;
    int initialized_ = 0;
    int lastCommand_ = -1;  // none yet
    std::unique_ptr<ptz::script::PtzProtocolDescriptor> descriptor_;
    ptz::script::PtzCommandBuilder* builder_ = nullptr;  // the descriptor's
    std::unique_ptr<CSwivant2> http_;
    _HTTP_METHOD method_ = HTTP_GET;
    std::unique_ptr<COnvifSwivant> onvif_;
    int savedPanSpeed_ = 0, savedTiltSpeed_ = 0;
    // Kept for Reconnect as given, without a length limit; absent stays absent.
    Text host_;
    unsigned short port_ = 0;
    SerialValues serial_;
    int panSpeed_ = 3, tiltSpeed_ = 3;
    Text cgiPath_, user_, password_, proxyHost_;
    unsigned short proxyPort_ = 0;
    Text proxyUser_, proxyPassword_, onvifAddress_, onvifProfile_;
};
