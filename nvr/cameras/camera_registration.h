#pragma once
// What registering a camera reads through the recorder: its device data, its
// profile list and the stream profile chosen for it, with the profile detail
// and video encoders the choice was made from. Only requests: safe on any
// thread, since the readers carry their own copy of the recorder's address
// and credential.

#include <memory>
#include <string>

#include "nvr/cameras/camera_device.h"
#include "nvr/cameras/camera_encoders.h"
#include "nvr/cameras/camera_lists.h"
#include "nvr/cameras/camera_profiles.h"

namespace nvr {

struct RecorderLink {
    std::string host;
    int port = 0;
    std::string credential;
};

struct CameraRegistration {
    std::unique_ptr<CDevice> device;
    std::unique_ptr<CProfileList> profiles;
    CTok profile;
    // Read in the same moment as the profile list, so their profiles agree
    // with it; null unless both were read.
    std::unique_ptr<CProfileDetail> profileDetail;
    std::unique_ptr<CVEncoderDetail> videoEncoders;
};

// Null when the device data or the profile list cannot be read (a camera
// without profiles among them). The profile: the first whose video encoder
// codes "h264", else "mpeg4" (any case), else the list's first entry (also
// when the profile detail or the video encoders cannot be read).
std::unique_ptr<CameraRegistration> ReadCameraRegistration(const RecorderLink& recorder,
                                                           const CameraAccount& camera);

}  // namespace nvr
