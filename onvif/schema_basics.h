#pragma once
// What every part of the schema types uses: the enumerations, each with a
// fixed int underlying type so that a text outside the list can read as -1,
// and the parts a device sent that a type keeps without modelling them
// (onvif_types.h).

#include <string>
#include <utility>
#include <vector>

// Child elements as XML text, in received order.
using tt__AnyElements = std::vector<std::string>;
// Attributes as name and value, in received order.
using tt__AnyAttributes = std::vector<std::pair<std::string, std::string>>;

enum tt__FactoryDefaultType : int { tt__FactoryDefaultType__Hard = 0, tt__FactoryDefaultType__Soft = 1 };

enum tt__NetworkProtocolType : int {
    tt__NetworkProtocolType__HTTP = 0,
    tt__NetworkProtocolType__HTTPS = 1,
    tt__NetworkProtocolType__RTSP = 2,
};

enum tt__SetDateTimeType : int { tt__SetDateTimeType__Manual = 0, tt__SetDateTimeType__NTP = 1 };

enum tt__CapabilityCategory : int {
    tt__CapabilityCategory__All = 0,
    tt__CapabilityCategory__Analytics = 1,
    tt__CapabilityCategory__Device = 2,
    tt__CapabilityCategory__Events = 3,
    tt__CapabilityCategory__Imaging = 4,
    tt__CapabilityCategory__Media = 5,
    tt__CapabilityCategory__PTZ = 6,
};

enum tt__VideoEncoding : int {
    tt__VideoEncoding__JPEG = 0,
    tt__VideoEncoding__MPEG4 = 1,
    tt__VideoEncoding__H264 = 2
};

enum tt__AudioEncoding : int {
    tt__AudioEncoding__G711 = 0,
    tt__AudioEncoding__G726 = 1,
    tt__AudioEncoding__AAC = 2
};

enum tt__Mpeg4Profile : int { tt__Mpeg4Profile__SP = 0, tt__Mpeg4Profile__ASP = 1 };

enum tt__H264Profile : int {
    tt__H264Profile__Baseline = 0,
    tt__H264Profile__Main = 1,
    tt__H264Profile__Extended = 2,
    tt__H264Profile__High = 3,
};

enum tt__IPType : int { tt__IPType__IPv4 = 0, tt__IPType__IPv6 = 1 };

enum tt__StreamType : int { tt__StreamType__RTP_Unicast = 0, tt__StreamType__RTP_Multicast = 1 };

enum tt__TransportProtocol : int {
    tt__TransportProtocol__UDP = 0,
    tt__TransportProtocol__TCP = 1,
    tt__TransportProtocol__RTSP = 2,
    tt__TransportProtocol__HTTP = 3,
};

enum tt__UserLevel : int {
    tt__UserLevel__Administrator = 0,
    tt__UserLevel__Operator = 1,
    tt__UserLevel__User = 2,
    tt__UserLevel__Anonymous = 3,
    tt__UserLevel__Extended = 4,
};

enum tt__WhiteBalanceMode : int { tt__WhiteBalanceMode__AUTO = 0, tt__WhiteBalanceMode__MANUAL = 1 };

enum tt__AutoFocusMode : int { tt__AutoFocusMode__AUTO = 0, tt__AutoFocusMode__MANUAL = 1 };

enum tt__ExposureMode : int { tt__ExposureMode__AUTO = 0, tt__ExposureMode__MANUAL = 1 };

enum tt__ExposurePriority : int { tt__ExposurePriority__LowNoise = 0, tt__ExposurePriority__FrameRate = 1 };

enum tt__IrCutFilterMode : int {
    tt__IrCutFilterMode__ON = 0,
    tt__IrCutFilterMode__OFF = 1,
    tt__IrCutFilterMode__AUTO = 2,
};

enum tt__WideDynamicMode : int { tt__WideDynamicMode__OFF = 0, tt__WideDynamicMode__ON = 1 };

enum tt__BacklightCompensationMode : int {
    tt__BacklightCompensationMode__OFF = 0,
    tt__BacklightCompensationMode__ON = 1,
};
