#pragma once
// CRegisteredCam: the camera of one recorder channel as the registration page
// keeps it, with the camera data fetched for it (absent until fetched).

#include <memory>
#include <string>

#include "nvr/cameras/camera_device.h"
#include "nvr/cameras/camera_encoders.h"
#include "nvr/cameras/camera_lists.h"
#include "nvr/cameras/camera_profiles.h"

namespace nvr {

class CRegisteredCam {
public:
    CRegisteredCam() { Reset(); }
    virtual ~CRegisteredCam() = default;
    CRegisteredCam(const CRegisteredCam&) = delete;
    CRegisteredCam& operator=(const CRegisteredCam&) = delete;

    // A free channel: texts empty, numbers 0, LAN port -1, no cached data.
    void Reset();
    // Every value, and cached data exactly as source has it (deep copies).
    void CopyFrom(const CRegisteredCam& source);
    // Values (texts with case; the profile in any case); cached data only
    // where both have it.
    bool Equals(const CRegisteredCam& other) const;
    CameraAccount Account() const { return {address, port, user, password}; }

    std::string name;
    std::string address;
    int port = 0;
    std::string user;
    std::string password;
    CTok profile;
    std::string protocol;
    std::string vendor;
    std::string model;
    int accessible = 0;
    int registered = 0;
    int lanPort = -1;

    // A camera the recorder holds: its name in the recorder's own text (maybe
    // empty) and as the page shows that text. While the name is shown so it
    // goes back in that text. It moves with the camera; Equals leaves it out.
    struct HeldName {
        bool held = false;
        std::string text;
        std::string shown;
    };
    HeldName heldName;

    std::unique_ptr<CDevice> device;
    std::unique_ptr<CProfileList> profileList;
    std::unique_ptr<CProfileDetail> profileDetail;
    std::unique_ptr<CVEncoderDetail> videoEncoders;
    std::unique_ptr<CAEncoderDetail> audioEncoders;
};

}  // namespace nvr
