/*
 * Turns a camera record into the key=value list of one write request and sends it through the main
 * dialog. The public functions choose the read code and the keys; SendCameraRecord derives the
 * write code, has the body built with the camera's account in front and hands back the result of
 * SendCameraWrite. Values go out without range checks here, and the video encoder's numbers keep
 * the camera's own spelling where they can.
 */
#include "nvr/cameras/camera_writes.h"

#include "nvr/cameras/camera_device.h"
#include "nvr/cameras/camera_encoders.h"
#include "nvr/cameras/camera_profiles.h"
#include "nvr/core/setup_protocol.h"
#include "nvr/pages/page_controls.h"

namespace nvr {

namespace {

// The recorder's text of a number while the number still reads so; else the number.
std::string CameraNumberAsHeld(int value, const std::string& held) {
    // With "30.0" held, a value of 30 sends "30.0" again and 25 sends "25". The empty test matters
    // for 0, since text without a number also reads as 0.
    return !held.empty() && IntOfValue(held) == value ? held : std::to_string(value);
}

int SendCameraRecord(CBaseMainDlg& main, int readCode, const CameraAccount& camera,
                     const CameraValues& values) {
    // Callers pass the read code: 1010205 for video encoders goes out as 2010205.
    return SendCameraWrite(main, BuildCameraWriteBody(readCode + kWriteCodeOffset, camera, values));
}

}  // namespace

int WriteVideoEncoder(CBaseMainDlg& main, const CameraAccount& camera, const CVEncoder& encoder) {
    CameraValues values = {{"encoder_token", encoder.tok.token},
                           {"encoder_name", encoder.tok.name},
                           {"encoder_codec", encoder.codecs.value},
                           {"encoder_resolution", encoder.resolution}};
    // A number the camera sent no text for, left as that reads, goes unsent: the write invents no value.
    const auto number = [&values](const char* key, int value, const std::string& held) {
        // Empty text with 0 is skipped, empty text with 15 sends "15", and a held "0" with 0 is
        // sent as "0".
        if (!held.empty() || value != 0) values.emplace_back(key, CameraNumberAsHeld(value, held));
    };
    number("encoder_quality", encoder.quality.value, encoder.qualityText);
    number("encoder_bitrate", encoder.bitrate, encoder.bitrateText);
    number("encoder_framerate", encoder.framerate, encoder.framerateText);
    return SendCameraRecord(main, kVideoEncodersCode, camera, values);
}

int WriteAudioEncoder(CBaseMainDlg& main, const CameraAccount& camera, const CAEncoder& encoder) {
    // Bit rate and sample rate go out as the record holds them, even when empty.
    return SendCameraRecord(main, kAudioEncodersCode, camera,
                            {{"encoder_token", encoder.tok.token},
                             {"encoder_name", encoder.tok.name},
                             {"encoder_codec", encoder.codecs.value},
                             {"encoder_bitrate", encoder.bitrate},
                             {"encoder_samplerate", encoder.samplerate}});
}

int WriteProfile(CBaseMainDlg& main, const CameraAccount& camera, const CProfile& profile) {
    // All five member tokens are sent each time; a member without a token goes out as its key with
    // an empty value.
    return SendCameraRecord(main, kProfilesCode, camera,
                            {{"profile_token", profile.self.token},
                             {"profile_name", profile.self.name},
                             {"profile_videosource_token", profile.members[kVideoSource].token},
                             {"profile_videoencoder_token", profile.members[kVideoEncoder].token},
                             {"profile_audiosource_token", profile.members[kAudioSource].token},
                             {"profile_audioencoder_token", profile.members[kAudioEncoder].token},
                             {"profile_ptz_token", profile.members[kPtzConfig].token}});
}

int WriteNetwork(CBaseMainDlg& main, const CameraAccount& camera, const CNetwork& network) {
    // The address fields are sent whatever network_dhcp says.
    return SendCameraRecord(main, kCameraNetworkCode, camera,
                            {{"network_token", network.token},
                             {"network_dhcp", std::to_string(network.dhcp)},
                             {"network_ip", network.ip},
                             {"network_mask", network.mask},
                             {"network_gateway", network.gateway}});
}

}  // namespace nvr
