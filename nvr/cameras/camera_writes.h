#pragma once
// The four camera writes, one record per POST through the main dialog: 200
// when the recorder answered "res=200" as a whole, else its reply's code
// (401 among them), -1 when it was not reached.

#include "nvr/cameras/camera_protocol.h"

namespace nvr {

class CAEncoder;
class CNetwork;
class CProfile;
class CVEncoder;

int WriteVideoEncoder(CBaseMainDlg& main, const CameraAccount& camera, const CVEncoder& encoder);
int WriteAudioEncoder(CBaseMainDlg& main, const CameraAccount& camera, const CAEncoder& encoder);
// Either encoder write, for code written once for both kinds.
inline int WriteEncoder(CBaseMainDlg& main, const CameraAccount& camera, const CVEncoder& encoder) {
    return WriteVideoEncoder(main, camera, encoder);
}
inline int WriteEncoder(CBaseMainDlg& main, const CameraAccount& camera, const CAEncoder& encoder) {
    return WriteAudioEncoder(main, camera, encoder);
}
// The members in the order video source, video encoder, audio source, audio encoder, PTZ.
int WriteProfile(CBaseMainDlg& main, const CameraAccount& camera, const CProfile& profile);
int WriteNetwork(CBaseMainDlg& main, const CameraAccount& camera, const CNetwork& network);

}  // namespace nvr
