#include "nvr/cameras/camera_registration.h"

#include "nvr/cameras/camera_encoders.h"
#include "nvr/cameras/camera_profiles.h"
#include "nvr/core/tokens.h"

namespace nvr {

namespace {

// The profile of the first codec that some profile's video encoder codes, or none.
bool ChooseRegistrationProfile(const RecorderLink& recorder, const CameraAccount& camera, CTok& chosen) {
    CVEncoderDetail encoders(recorder.host, recorder.port, recorder.credential);
    CProfileDetail profiles(recorder.host, recorder.port, recorder.credential);
    if (!encoders.Read(camera.address, camera.port, camera.user, camera.password) ||
        !profiles.Read(camera.address, camera.port, camera.user, camera.password))
        return false;
    const auto codecOf = [&encoders](const CProfile& profile) -> std::string {
        for (const CVEncoder& encoder : encoders.encoders)
            if (EqualsNoCase(encoder.tok.token, profile.members[kVideoEncoder].token))
                return encoder.codecs.value;
        return std::string();
    };
    for (const char* codec : {"h264", "mpeg4"})
        for (const CProfile& profile : profiles.profiles)
            if (EqualsNoCase(codecOf(profile), codec)) {
                chosen = profile.self;
                return true;
            }
    return false;
}

}  // namespace

std::unique_ptr<CameraRegistration> ReadCameraRegistration(const RecorderLink& recorder,
                                                           const CameraAccount& camera) {
    auto read = std::make_unique<CameraRegistration>();
    read->device = std::make_unique<CDevice>(recorder.host, recorder.port, recorder.credential);
    read->profiles = std::make_unique<CProfileList>(recorder.host, recorder.port, recorder.credential);
    if (!read->device->Read(camera.address, camera.port, camera.user, camera.password) ||
        !read->profiles->Read(camera.address, camera.port, camera.user, camera.password))
        return nullptr;
    if (!ChooseRegistrationProfile(recorder, camera, read->profile))
        read->profile = read->profiles->entries.front();
    return read;
}

}  // namespace nvr
