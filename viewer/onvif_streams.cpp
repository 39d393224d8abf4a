/*
 * Turns a device's media profiles into entries for the stream list. ListOnvifStreams fetches the
 * profiles once and then asks for one stream address per profile whose encoding has a name here. A
 * profile that fails costs its own entry only, while a failed GetProfiles ends the listing.
 */
#include "viewer/onvif_streams.h"

#include "onvif/onvif_manage.h"

namespace viewer {

namespace {

// Null also means that the viewer cannot show the encoding. ListOnvifStreams tests for it before
// calling EntryText, which appends the result to a string and must not get null.
const char* EncodingName(int encoding) {
    switch (encoding) {
        case tt__VideoEncoding__JPEG:
            return "JPEG";
        case tt__VideoEncoding__MPEG4:
            return "MPEG4";
        case tt__VideoEncoding__H264:
            return "H.264";
        default:
            return nullptr;
    }
}

// A profile "Main" with H.264 at 1920x1080 reads "Main - H.264, 1920x1080"; without a resolution
// the size reads "0x0".
std::string EntryText(const tt__Profile& profile, const tt__VideoEncoderConfiguration& encoder) {
    const int width = encoder.Resolution ? encoder.Resolution->Width : 0;
    const int height = encoder.Resolution ? encoder.Resolution->Height : 0;
    return profile.Name + " - " + EncodingName(encoder.Encoding) + ", " + std::to_string(width) + "x" +
           std::to_string(height);
}

}  // namespace

int TransportOf(int protocol) {
    switch (protocol) {
        case tt__TransportProtocol__UDP:
            return kTransportUdp;
        case tt__TransportProtocol__TCP:
            return kTransportTcp;
        default:
            return kTransportHttp;
    }
}

bool ListOnvifStreams(COnvifManage& onvif, int protocol, const std::string& deviceHost,
                      const OnvifErrorReport& report, std::vector<StreamChoice>& out) {
    _trt__GetProfilesResponse* profiles = nullptr;
    if (int code = onvif.GetProfiles(profiles); code != 0 || profiles == nullptr) {
        report(code);
        return false;
    }
    // Cleared only once the profiles are there, so a failed request leaves the caller's list
    // whole.
    out.clear();
    for (const tt__Profile& profile : profiles->Profiles) {
        if (!profile.VideoEncoderConfiguration) continue;
        const tt__VideoEncoderConfiguration& encoder = *profile.VideoEncoderConfiguration;
        if (EncodingName(encoder.Encoding) == nullptr) continue;
        _trt__GetStreamUriResponse* uri = nullptr;
        const int code = onvif.GetStreamUri(profile.token.c_str(), tt__StreamType__RTP_Unicast,
                                            static_cast<tt__TransportProtocol>(protocol), uri);
        if (code != 0 || uri == nullptr) {
            report(code);
            continue;
        }
        StreamChoice choice;
        choice.text = EntryText(profile, encoder);
        choice.uri = AimAtHost(uri->MediaUri.Uri, deviceHost);
        choice.token = profile.token;
        choice.encoding = encoder.Encoding;
        // Kept with the entry so that the connect uses the transport the address was asked for.
        choice.transport = TransportOf(protocol);
        out.push_back(std::move(choice));
    }
    // Also true when no profile gave an entry; the caller has to deal with an empty list.
    return true;
}

}  // namespace viewer
