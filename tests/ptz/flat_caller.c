/* A C program that uses the Swivant library only through its flat functions,
 * as a C caller would: it drives the serial bridge, HTTP and ONVIF devices on
 * the ports and address it is given and prints every call with its result,
 * one line each. */

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "ptz/flat/swivant_flat.h"

/* Calls the flat C functions and prints a label and a number for each result, without judging any
   of them. One CSwivant object goes through the serial bridge, HTTP and ONVIF in turn, then a
   separate client and adapter are used, and last come handles of the wrong kind or already
   released. The order matters, since later calls work on the state that earlier ones left. */
static void Show(const char* call, long long result) {
    printf("%s = %lld\n", call, result);
}

static void NewDevice(void) {
    CSwivant* ptz = SWIVANT_Create();
    Show("new: initialised", SWIVANT_IsInitialized(ptz));
    Show("new: channel", SWIVANT_GetChannel(ptz));
    Show("new: pan speed", SWIVANT_GetPanSpeed(ptz));
    /* No device has been set up yet, so this call and the reconnect have nothing to talk to and
       must still return a result. */
    Show("new: up", SWIVANT_DoPtzControl(ptz, PTZ_UP, 0, 0));
    Show("new: reconnect", SWIVANT_Reconnect(ptz));
    Show("protocol of 901", SWIVANT_GetEnumPtzProtocolID(ptz, 901));
    Show("protocol of 8", SWIVANT_GetEnumPtzProtocolID(ptz, 8));
    /* The value is larger than 32 bits can hold, so a cut anywhere on the way in or out would show
       in the printed number. */
    SWIVANT_SetKeepTime(ptz, 1234567890123LL);
    Show("keep time", SWIVANT_GetKeepTime(ptz));
    SWIVANT_Release(&ptz);
    Show("released: variable is null", ptz == NULL);
    /* The first release has set ptz to null, so this one gets a null object and the next a null
       pointer. Both must return, or the later lines would never be printed. */
    SWIVANT_Release(&ptz);
    SWIVANT_Release(NULL);
}

static void ScriptDevice(CSwivant* ptz, unsigned short port) {
    unsigned short pan = 0, tilt = 0, zoom = 0;
    Show("pelco d", SWIVANT_InitializePtzV(ptz, "127.0.0.1", port, PTZ_PELCO_D, 1, 9600, 8, 0, 1));
    /* Any int a C caller passes: none outside the actions is sent, and the device stays open. */
    Show("pelco d: action -1", SWIVANT_DoPtzControl(ptz, -1, 0, 0));
    Show("pelco d: action 1000", SWIVANT_DoPtzControl(ptz, 1000, 0, 0));
    Show("pelco d: up", SWIVANT_DoPtzControl(ptz, PTZ_UP, 0, 0));
    Show("pelco d: baud rate 115200", SWIVANT_SetDomeBaudRate(ptz, 115200));
    Show("pelco d: position", SWIVANT_GetDomePosition(ptz, &pan, &tilt, &zoom, 100));
    /* Sent after the refused actions, the baud rate change and the position query, to show whether
       the connection still carries moves. */
    Show("pelco d: up left", SWIVANT_DoPtzControl(ptz, PTZ_UP_LEFT, 0, 0));
    Show("pelco d: initialised", SWIVANT_IsInitialized(ptz));
}

static void HttpDevice(CSwivant* ptz, unsigned short port) {
    _connect_info info;
    /* Fields not assigned below become null or zero; a local C struct would otherwise hold
       indeterminate values. */
    memset(&info, 0, sizeof info);
    info.host = "127.0.0.1";
    info.port = port;
    info.user = "admin";
    info.password = "1234";
    info.channel = 1;
    info.cgi_path = "/ptz/control.php";
    info.protocol_id = PTZ_HTTP;
    Show("http", SWIVANT_InitializePtz(ptz, &info));
    Show("http: tilt speed", SWIVANT_GetTiltSpeed(ptz));
    /* The command names channel 3 while the device was set up on channel 1. The next line prints
       which channel the object holds afterwards. */
    Show("http: alarm menu on channel 3", SWIVANT_DoPtzControl(ptz, PTZ_MENU_ALARM, 0, 3));
    Show("http: channel", SWIVANT_GetChannel(ptz));
    Show("http: reconnect", SWIVANT_Reconnect(ptz));
    Show("http: stop", SWIVANT_DoPtzControl(ptz, PTZ_STOP, 0, 0));
}

static void OnvifDevice(CSwivant* ptz, const char* url) {
    Show("onvif", SWIVANT_InitializeOnvifPtz(ptz, url, "prof0", "admin", "secret"));
    Show("onvif: action -1", SWIVANT_DoPtzControl(ptz, -1, 0, 0));
    /* The label says 43, so PTZ_SMART_FOCUS is 42. If that constant changes, the label must change
       with it. */
    Show("onvif: action 43", SWIVANT_DoPtzControl(ptz, PTZ_SMART_FOCUS + 1, 0, 0));
    Show("onvif: up", SWIVANT_DoPtzControl(ptz, PTZ_UP, 0, 0));
    Show("onvif: up again", SWIVANT_DoPtzControl(ptz, PTZ_UP, 0, 0));
    Show("onvif: stop", SWIVANT_DoPtzControl(ptz, PTZ_STOP, 0, 0));
    /* Ends the device but not the object: ptz is still queried here, and main releases it later. */
    SWIVANT_DestroyDevice(ptz);
    Show("destroyed: initialised", SWIVANT_IsInitialized(ptz));
}

static void HttpClient(CSwivant2* client, unsigned short port) {
    Show("client: connect", SWIVANT2_Connect(client, "127.0.0.1", port, 0, NULL, 0, NULL, NULL));
    SWIVANT2_SetBaseUrl(client, "/ptz/control.php", "admin", "1234");
    Show("client: home", SWIVANT2_DoPtzControl(client, "ch=5&move=home", HTTP_GET));
    /* Printed as a comparison because the time itself differs from run to run. */
    Show("client: kept time", SWIVANT2_GetKeepTime(client) > 0);
    SWIVANT2_Disconnect(client);
    Show("client: connected", SWIVANT2_IsConnected(client));
}

static void OnvifAdapter(COnvifSwivant* adapter, const char* url) {
    /* Called before Open, as the last move is called after Close, to show what an adapter without
       a connection returns. */
    Show("adapter: keep-alive", ONVIFPTZ_DoKeepAlive(adapter));
    Show("adapter: open", ONVIFPTZ_Open(adapter, url, "prof0", "admin", "secret", NULL, 0, NULL, NULL));
    Show("adapter: zoom", ONVIFPTZ_Zoom(adapter, 1));
    Show("adapter: stop", ONVIFPTZ_Stop(adapter));
    ONVIFPTZ_Close(adapter);
    Show("adapter: move after close", ONVIFPTZ_Move(adapter, 1, 0));
}

static void WrongObjects(CSwivant2* client, COnvifSwivant* adapter) {
    CSwivant* released = SWIVANT_Create();
    /* Release clears the variable it is given, so a second copy of the pointer is needed to
       present the released object again. */
    CSwivant* copy = released;
    SWIVANT_Release(&released);
    /* The casts pass live objects of another kind, so the library has to recognise a handle before
       using it. */
    Show("client as device", SWIVANT_DoPtzControl((CSwivant*)client, PTZ_UP, 0, 0));
    Show("adapter as client", SWIVANT2_IsConnected((CSwivant2*)adapter));
    Show("released device", SWIVANT_IsInitialized(copy));
    Show("released device: up", SWIVANT_DoPtzControl(copy, PTZ_UP, 0, 0));
    SWIVANT_Release(&copy);
    Show("unknown object: variable kept", copy != NULL);
}

int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: %s ENCODER_PORT HTTP_PORT ONVIF_URL\n", argv[0]);
        return 2;
    }
    const unsigned short encoderPort = (unsigned short)atoi(argv[1]);
    const unsigned short httpPort = (unsigned short)atoi(argv[2]);
    NewDevice();
    CSwivant* ptz = SWIVANT_Create();
    ScriptDevice(ptz, encoderPort);
    HttpDevice(ptz, httpPort);
    OnvifDevice(ptz, argv[3]);
    SWIVANT_Release(&ptz);
    CSwivant2* client = SWIVANT2_Create();
    HttpClient(client, httpPort);
    COnvifSwivant* adapter = ONVIFPTZ_Create(NULL);
    OnvifAdapter(adapter, argv[3]);
    /* Runs before the two releases below, because it needs client and adapter as live objects of
       the wrong kind. */
    WrongObjects(client, adapter);
    SWIVANT2_Release(&client);
    ONVIFPTZ_Release(&adapter);
    Show("released: both null", client == NULL && adapter == NULL);
    return 0;
}
