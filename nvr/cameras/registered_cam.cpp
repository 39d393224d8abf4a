/*
 * Clears, copies and compares one channel's camera record. The plain values are assigned and
 * compared one by one, while the five cached objects go through the two templates here, which deal
 * with pointers that may be null. The three members list the fields by hand, so a new field has to
 * be added to each of them, unless it is meant to stay out of the comparison as heldName does.
 */
#include "nvr/cameras/registered_cam.h"

namespace nvr {

namespace {

// The target gets an object of its own, so the two records can later change or free their caches
// independently. A null source drops what the target held.
template <class T>
void CopyCached(std::unique_ptr<T>& target, const std::unique_ptr<T>& source) {
    target = source != nullptr ? std::make_unique<T>(*source) : nullptr;
}

// A null on either side counts as a match, so the result does not carry over: a record without a
// device equals two records whose devices differ from each other.
template <class T>
bool SameCached(const std::unique_ptr<T>& a, const std::unique_ptr<T>& b) {
    return a == nullptr || b == nullptr || *a == *b;
}

}  // namespace

void CRegisteredCam::Reset() {
    name.clear();
    address.clear();
    port = 0;
    user.clear();
    password.clear();
    profile = CTok();
    protocol.clear();
    vendor.clear();
    model.clear();
    accessible = 0;
    registered = 0;
    lanPort = -1;
    heldName = {};
    device.reset();
    profileList.reset();
    profileDetail.reset();
    videoEncoders.reset();
    audioEncoders.reset();
}

void CRegisteredCam::CopyFrom(const CRegisteredCam& source) {
    if (&source == this) return;
    name = source.name;
    address = source.address;
    port = source.port;
    user = source.user;
    password = source.password;
    profile = source.profile;
    protocol = source.protocol;
    vendor = source.vendor;
    model = source.model;
    accessible = source.accessible;
    registered = source.registered;
    lanPort = source.lanPort;
    heldName = source.heldName;
    CopyCached(device, source.device);
    CopyCached(profileList, source.profileList);
    CopyCached(profileDetail, source.profileDetail);
    CopyCached(videoEncoders, source.videoEncoders);
    CopyCached(audioEncoders, source.audioEncoders);
}

bool CRegisteredCam::Equals(const CRegisteredCam& other) const {
    return name == other.name && address == other.address && user == other.user &&
           password == other.password && protocol == other.protocol && vendor == other.vendor &&
           model == other.model && profile == other.profile && port == other.port &&
           accessible == other.accessible && registered == other.registered && lanPort == other.lanPort &&
           SameCached(device, other.device) && SameCached(profileList, other.profileList) &&
           SameCached(profileDetail, other.profileDetail) && SameCached(videoEncoders, other.videoEncoders) &&
           SameCached(audioEncoders, other.audioEncoders);
}

}  // namespace nvr
