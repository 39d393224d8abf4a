/*
 * Gathers through the recorder what is needed to register one camera and picks a stream profile
 * for it. Device data and the profile list must both be read or nothing is returned; encoders and
 * profile detail only improve the choice and are kept or dropped as a pair. Without a match the
 * pick falls back to the first listed profile.
 */
#include "nvr/cameras/camera_registration.h"

#include "nvr/cameras/camera_encoders.h"
#include "nvr/cameras/camera_profiles.h"
#include "nvr/core/tokens.h"

namespace nvr {

namespace {

// The profile of the first codec that some profile's video encoder codes, or none.
bool ChooseRegistrationProfile(const CProfileDetail& profiles, const CVEncoderDetail& encoders,
                               CTok& chosen) {
    const auto codecOf = [&encoders](const CProfile& profile) -> std::string {
        for (const CVEncoder& encoder : encoders.encoders)
            if (EqualsNoCase(encoder.tok.token, profile.members[kVideoEncoder].token))
                return encoder.codecs.value;
        return std::string();
    };
    // Codecs form the outer loop, so an h264 profile at the end of the list beats an mpeg4 one at
    // its start.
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
    // The recorder would be asked about no camera at all.
    if (camera.address.empty()) return nullptr;
    const auto reader = [&recorder, &camera]<class Piece>(std::unique_ptr<Piece>& piece) {
        piece = std::make_unique<Piece>(recorder.host, recorder.port, recorder.credential);
        return piece->Read(camera.address, camera.port, camera.user, camera.password) != 0;
    };
    auto read = std::make_unique<CameraRegistration>();
    if (!reader(read->device) || !reader(read->profiles)) return nullptr;
    if (!reader(read->videoEncoders) || !reader(read->profileDetail)) {
        // A reader is created before its Read, so a failed one is not null; the test below checks
        // only profileDetail before using both.
        read->videoEncoders.reset();
        read->profileDetail.reset();
    }
    if (read->profileDetail == nullptr ||
        !ChooseRegistrationProfile(*read->profileDetail, *read->videoEncoders, read->profile))
        read->profile = read->profiles->entries.front();
    return read;
}

}  // namespace nvr
