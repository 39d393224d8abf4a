#include "ptz/script/protocol_scripts.h"

namespace ptz::script {

namespace {

// Each script is the header of its device family and, where the protocol's
// published description gives the bytes, the command lines
// "NNN:KEY:LLL:items". A script without command lines builds no command.

constexpr const char kVentoraII[] =
    "000:MAK:VARDEX\n"
    "001:MDL:VentoraII\n"
    "002:VER:010\n"
    "004:CAD:001,099,001\n"
    "010:PSD:001,007,003\n"
    "011:TSD:001,007,003\n"
    "016:PRE:001,240\n"
    "017:ASC:001,008\n"
    "018:TUR:001,008\n"
    "019:PTN:001,004\n";

constexpr const char kVentoraIIE[] =
    "000:MAK:VARDEX\n"
    "001:MDL:VentoraIIE\n"
    "002:VER:011\n"
    "004:CAD:001,099,001\n"
    "010:PSD:001,063,035\n"
    "011:TSD:001,063,035\n"
    "016:PRE:001,240\n"
    "017:ASC:001,008\n"
    "018:TUR:001,008\n"
    "019:PTN:001,004\n";

constexpr const char kFocusCamera[] =
    "000:MAK:VARDEX\n"
    "001:MDL:ZRMK730X16B(AF_Camera)\n"
    "002:VER:000\n"
    "004:CAD:000,255,000\n"
    "010:PSD:000,000,000\n"
    "011:TSD:000,000,000\n"
    "016:PRE:000,000\n"
    "017:ASC:000,000\n"
    "018:TUR:000,000\n"
    "019:PTN:000,000\n";

// Pelco D: FF, address, command 1, command 2, data 1 (pan speed), data 2 (tilt
// speed), then the sum of bytes 1 to 5. Command 2 bits: 02 right, 04 left,
// 08 up, 10 down, 20 zoom tele, 40 zoom wide, 80 focus far; command 1 bits:
// 01 focus near, 02 iris open, 04 iris close. Extended commands: 03 set,
// 05 clear, 07 go to preset; 1F start, 21 stop recording, 23 run pattern.
constexpr const char kPelcoD[] =
    "000:MAK:PELCO\n"
    "001:MDL:D-protocol\n"
    "002:VER:000\n"
    "004:CAD:001,256,001\n"
    "010:PSD:000,005,003\n"
    "011:TSD:000,005,003\n"
    "016:PRE:001,032\n"
    "017:ASC:001,008\n"
    "018:TUR:001,008\n"
    "019:PTN:001,004\n"
    "020:PTU:007:hFF,vAD,h00,h08,h00,vTS,d01#d05\n"
    "021:PTD:007:hFF,vAD,h00,h10,h00,vTS,d01#d05\n"
    "022:PTL:007:hFF,vAD,h00,h02,vPS,h00,d01#d05\n"
    "023:PTR:007:hFF,vAD,h00,h04,vPS,h00,d01#d05\n"
    "024:ZMT:007:hFF,vAD,h00,h20,h00,h00,d01#d05\n"
    "025:ZMW:007:hFF,vAD,h00,h40,h00,h00,d01#d05\n"
    "026:FOF:007:hFF,vAD,h00,h80,h00,h00,d01#d05\n"
    "027:FON:007:hFF,vAD,h01,h00,h00,h00,d01#d05\n"
    "028:IRO:007:hFF,vAD,h02,h00,h00,h00,d01#d05\n"
    "029:IRC:007:hFF,vAD,h04,h00,h00,h00,d01#d05\n"
    "040:STA:007:hFF,vAD,h00,h00,h20,h00,d01#d05\n"
    "041:STU:000:\n"
    "042:STD:000:\n"
    "043:STL:000:\n"
    "044:STR:000:\n"
    "045:STT:000:\n"
    "046:STW:000:\n"
    "074:PST:007:hFF,vAD,h00,h03,000,vPN,d01#d05\n"
    "075:PMV:007:hFF,vAD,h00,h07,000,vPN,d01#d05\n"
    "077:PDE:007:hFF,vAD,h00,h05,000,vPN,d01#d05\n"
    "080:PAT:007:hFF,vAD,h00,h23,000,vpn,d01#d05\n"
    "081:PAE:007:hFF,vAD,h00,h21,000,000,d01#d05\n"
    "082:PAR:007:hFF,vAD,h00,h1F,000,vpn,d01#d05\n"
    "083:PRS:007:hFF,vAD,h00,h00,000,000,d01#d05\n"
    "090:DME:000:\n"
    "098:HOM:000:\n";

// Pelco P: A0, address (the dome's number less one), data 1 to 4, AF, then the
// exclusive or of bytes 0 to 6. Data 1 bits: 01 focus far, 02 focus near,
// 04 iris open, 08 iris close; data 2 bits: 02 right, 04 left, 08 up,
// 10 down, 20 zoom tele, 40 zoom wide; data 3 and 4 the pan and tilt speeds.
// Extended commands as in Pelco D.
constexpr const char kPelcoP[] =
    "000:MAK:PELCO\n"
    "001:MDL:P-protocol\n"
    "002:VER:000\n"
    "004:CAD:000,255,000\n"
    "010:PSD:000,005,003\n"
    "011:TSD:000,005,003\n"
    "016:PRE:001,032\n"
    "017:ASC:000,000\n"
    "018:TUR:000,000\n"
    "019:PTN:001,004\n"
    "020:PTU:008:hA0,vAD-h01,h00,h08,h00,vTS,hAF,d00^d01^d02^d03^d04^d05^d06\n"
    "021:PTD:008:hA0,vAD-h01,h00,h10,h00,vTS,hAF,d00^d01^d02^d03^d04^d05^d06\n"
    "022:PTR:008:hA0,vAD-h01,h00,h02,vPS,h00,hAF,d00^d01^d02^d03^d04^d05^d06\n"
    "023:PTL:008:hA0,vAD-h01,h00,h04,vPS,h00,hAF,d00^d01^d02^d03^d04^d05^d06\n"
    "024:ZMT:008:hA0,vAD-h01,h00,h20,h00,h00,hAF,d00^d01^d02^d03^d04^d05^d06\n"
    "025:ZMW:008:hA0,vAD-h01,h00,h40,h00,h00,hAF,d00^d01^d02^d03^d04^d05^d06\n"
    "026:FOF:008:hA0,vAD-h01,h01,h00,h00,h00,hAF,d00^d01^d02^d03^d04^d05^d06\n"
    "027:FON:008:hA0,vAD-h01,h02,h00,h00,h00,hAF,d00^d01^d02^d03^d04^d05^d06\n"
    "028:IRO:008:hA0,vAD-h01,h04,h00,h00,h00,hAF,d00^d01^d02^d03^d04^d05^d06\n"
    "029:IRC:008:hA0,vAD-h01,h08,h00,h00,h00,hAF,d00^d01^d02^d03^d04^d05^d06\n"
    "040:STA:008:hA0,vAD-h01,h00,h00,h00,h00,hAF,d00^d01^d02^d03^d04^d05^d06\n"
    "041:STU:000:\n"
    "042:STD:000:\n"
    "043:STL:000:\n"
    "044:STR:000:\n"
    "045:STT:000:\n"
    "046:STW:000:\n"
    "074:PST:008:hA0,vAD-h01,h00,h03,h00,vPN,hAF,d00^d01^d02^d03^d04^d05^d06\n"
    "075:PMV:008:hA0,vAD-h01,h00,h07,h00,vPN,hAF,d00^d01^d02^d03^d04^d05^d06\n"
    "077:PDE:008:hA0,vAD-h01,h00,h05,h00,vPN,hAF,d00^d01^d02^d03^d04^d05^d06\n"
    "080:PAT:008:hA0,vAD-h01,h00,h23,h00,vpn,hAF,d00^d01^d02^d03^d04^d05^d06\n"
    "081:PAE:008:hA0,vAD-h01,h00,h21,h00,h00,hAF,d00^d01^d02^d03^d04^d05^d06\n"
    "082:PAR:008:hA0,vAD-h01,h00,h1F,h00,vpn,hAF,d00^d01^d02^d03^d04^d05^d06\n"
    "083:PRS:008:hA0,vAD-h01,h00,h00,h00,h00,hAF,d00^d01^d02^d03^d04^d05^d06\n"
    "090:DME:000:\n"
    "098:HOM:000:\n";

constexpr const char kPhilips[] =
    "000:MAK:PHILIPS\n"
    "001:MDL:TC8560,TC700\n"
    "002:VER:000\n"
    "004:CAD:000,999,000\n"
    "010:PSD:000,007,003\n"
    "011:TSD:000,007,003\n"
    "016:PRE:001,063\n"
    "017:ASC:000,000\n"
    "018:TUR:000,000\n"
    "019:PTN:000,000\n";

constexpr const char kUltraIV[] =
    "000:MAK:SENSORMATIC\n"
    "001:MDL:UltraIV\n"
    "002:VER:000\n"
    "004:CAD:001,099,001\n"
    "010:PSD:000,000,000\n"
    "011:TSD:000,000,000\n"
    "016:PRE:001,007\n"
    "017:ASC:000,000\n"
    "018:TUR:000,000\n"
    "019:PTN:001,003\n";

constexpr const char kUltraIVSpeeds[] =
    "000:MAK:SENSORMATIC\n"
    "001:MDL:UltraIV\n"
    "002:VER:001\n"
    "004:CAD:001,099,001\n"
    "010:PSD:001,010,005\n"
    "011:TSD:001,010,005\n"
    "016:PRE:001,007\n"
    "017:ASC:000,000\n"
    "018:TUR:000,000\n"
    "019:PTN:001,003\n";

constexpr const char kSamsung[] =
    "000:MAK:SAMSUNG \n"
    "001:MDL:SCC641\n"
    "002:VER:010\n"
    "004:CAD:000,255,000\n"
    "010:PSD:001,040,020\n"
    "011:TSD:001,040,020\n"
    "016:PRE:001,120\n"
    "017:ASC:000,000\n"
    "018:TUR:000,000\n"
    "019:PTN:000,000\n";

constexpr const char kTarvo[] =
    "000:MAK:KELDRUN\n"
    "001:MDL:TARVO\n"
    "002:VER:001\n"
    "004:CAD:001,064,001\n"
    "010:PSD:001,254,120\n"
    "011:TSD:001,254,120\n"
    "016:PRE:000,255\n"
    "017:ASC:000,040\n"
    "018:TUR:000,000\n"
    "019:PTN:000,000\n";

struct Resource {
    int id;
    const char* text;
};

constexpr Resource kResources[] = {
    {102, kVentoraII}, {104, kVentoraIIE}, {105, kFocusCamera},   {106, kPelcoD},  {107, kPelcoP},
    {108, kPhilips},   {109, kUltraIV},    {110, kUltraIVSpeeds}, {111, kSamsung}, {112, kTarvo},
};

struct ProtocolResource {
    int protocolId;
    int resourceId;
};

// Searched in this order; resources 105 and 110 are reached by no id.
constexpr ProtocolResource kProtocolResources[] = {
    {0, 102}, {1, 104}, {100, 106}, {150, 107}, {200, 108}, {300, 109}, {500, 111}, {600, 112},
};

}  // namespace

int ResourceForProtocol(int protocolId) {
    for (const auto& entry : kProtocolResources)
        if (entry.protocolId == protocolId) return entry.resourceId;
    return 0;
}

const char* ScriptResource(int resourceId) {
    for (const auto& resource : kResources)
        if (resource.id == resourceId) return resource.text;
    return nullptr;
}

const char* ScriptForProtocol(int protocolId) {
    const int resource = ResourceForProtocol(protocolId);
    return resource == 0 ? nullptr : ScriptResource(resource);
}

}  // namespace ptz::script
