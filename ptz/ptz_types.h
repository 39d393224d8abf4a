#pragma once
// The types that the Swivant library, its callers and the setup plug-ins
// share: the base of every PTZ connection object, the record that opens a
// back-end, the protocol ids, the action codes and the request method.
// Only the numbers of the enumerations are a contract. The enumerations and
// the record are plain C, for the flat C functions (ptz/flat/swivant_flat.h).

#ifdef __cplusplus
#include <atomic>
#include <cstdint>
#else
#include <stdint.h>
#endif

enum EnumPtzProtocolID {
    PTZ_VENTORA_II = 0,
    PTZ_VENTORA_IIE = 1,
    PTZ_PELCO_D = 100,
    PTZ_PELCO_P = 150,
    PTZ_PHILIPS = 200,
    PTZ_ULTRA_IV = 300,
    PTZ_SAMSUNG = 500,
    PTZ_TARVO = 600,
    PTZ_HTTP = 998,
    PTZ_HTTPS = 999,
    PTZ_ONVIF = 1000,
};

enum EnumPtzAction {
    PTZ_STOP = 0,
    PTZ_UP = 1,
    PTZ_DOWN = 2,
    PTZ_LEFT = 3,
    PTZ_RIGHT = 4,
    PTZ_FOCUS_FAR = 5,
    PTZ_FOCUS_NEAR = 6,
    PTZ_ZOOM_TELE = 7,
    PTZ_ZOOM_WIDE = 8,
    PTZ_IRIS_OPEN = 9,
    PTZ_IRIS_CLOSE = 10,
    PTZ_PRESET_GO = 11,
    PTZ_PRESET_SAVE = 12,
    PTZ_AUTOSCAN = 13,
    PTZ_TOUR = 14,
    PTZ_PATTERN = 15,
    PTZ_MENU_CAMERA = 16,
    PTZ_HOME = 17,
    PTZ_MENU_PRESET = 18,
    PTZ_MENU_AUTOSCAN = 19,
    PTZ_MENU_TOUR = 20,
    PTZ_MENU_PATTERN = 21,
    PTZ_MENU_ESC = 22,
    PTZ_CTRL = 23,
    PTZ_UP_LEFT = 24,
    PTZ_DOWN_LEFT = 25,
    PTZ_UP_RIGHT = 26,
    PTZ_DOWN_RIGHT = 27,
    PTZ_RAP = 28,
    PTZ_MENU_ALARM = 29,
    PTZ_FOCUS_STOP = 30,
    PTZ_ZOOM_STOP = 31,
    PTZ_IRIS_STOP = 32,
    PTZ_ENTER = 33,
    PTZ_MENU_LEFT = 34,
    PTZ_MENU_RIGHT = 35,
    PTZ_MENU_UP = 36,
    PTZ_MENU_DOWN = 37,
    PTZ_MENU_STOP = 38,
    PTZ_MENU_ENTER = 39,
    PTZ_SHORTCUT_ON = 40,
    PTZ_SHORTCUT_OFF = 41,
    PTZ_SMART_FOCUS = 42,
};

// GET appends the query to the CGI path; POST sends it as the body.
enum _HTTP_METHOD { HTTP_GET = 0, HTTP_POST = 1 };

#ifndef __cplusplus
typedef enum EnumPtzProtocolID EnumPtzProtocolID;
typedef enum EnumPtzAction EnumPtzAction;
typedef enum _HTTP_METHOD _HTTP_METHOD;
typedef struct _connect_info _connect_info;
#endif

// What opens a back-end. Texts belong to the caller and are copied during the
// call; null means absent. The C++ constructor sets port 7000, channel 1,
// protocol 0, dome address 1, 9600 8 0 1, proxy port 0 and no texts; a C
// caller fills every field.
struct _connect_info {
    const char* host;  // the device, or the encoder whose serial bridge reaches the dome
    uint16_t port;
    const char* user;
    const char* password;
    uint32_t channel;
    const char* cgi_path;
    EnumPtzProtocolID protocol_id;
    int dome_address;
    int baud_rate;
    int data_bits;
    int parity;
    int stop_bits;
    const char* onvif_address;
    const char* onvif_profile;
    const char* proxy_host;  // absent: a direct connection
    uint16_t proxy_port;
    const char* proxy_user;
    const char* proxy_password;

#ifdef __cplusplus
    _connect_info();
#endif
};

#ifdef __cplusplus

// Base of every PTZ connection object, here and in the setup plug-ins, which
// take its constructor from this library: keep its layout (the table of
// virtual operations, then the keep time).
class CPTZInterface {
public:
    CPTZInterface();
    CPTZInterface(const CPTZInterface& other);
    CPTZInterface& operator=(const CPTZInterface& other);

    // Keeps the connection open: 0 means alive; anything else makes a
    // keep-alive registry drop the object.
    virtual int DoKeepAlive() = 0;

    // Seconds since 1970 of the last completed send; 0 until the first.
    int64_t GetKeepTime() const;
    void SetKeepTime(int64_t seconds);

protected:
    // Objects are deleted through their own class, never through this base.
    ~CPTZInterface() = default;

private:
    // Written by the owner's thread, read by a keep-alive thread.
    std::atomic<int64_t> keepTime_;
};

#endif  // __cplusplus
