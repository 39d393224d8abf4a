#pragma once
// The cameras of the simulated recorder (tests/fakes/nvr_cameras.py) and a
// stand-in main dialog for the camera readers, writes and the edit window.
// Camera addresses are only texts the recorder compares: nothing connects
// to them, and they are loopback addresses all the same.

#include <QJsonArray>
#include <QJsonObject>

#include <map>
#include <string>
#include <vector>

#include "nvr/cameras/camera_protocol.h"
#include "nvr/core/base_main_dlg.h"
#include "tests/nvr/nvr_fixture.h"

namespace nvrtest {

// A camera of the recorder: its account, records (entries of [suffix, value]
// pairs in reply order) and raw replies by code.
struct FakeCamera {
    std::string address = "127.0.0.21";
    int port = 80;
    std::string user = "cam";
    std::string password = "pw";
    Pairs device;
    Pairs network;
    std::vector<Pairs> videoSources, audioSources, ptz, videoEncoders, audioEncoders, profiles;
    std::map<int, std::string> replies;

    nvr::CameraAccount Account() const { return {address, port, user, password}; }
};

inline QJsonArray PairsJson(const Pairs& pairs) {
    QJsonArray array;
    for (const auto& [key, value] : pairs)
        array.append(QJsonArray{QString::fromStdString(key), QString::fromStdString(value)});
    return array;
}

inline QJsonArray EntriesJson(const std::vector<Pairs>& entries) {
    QJsonArray array;
    for (const Pairs& entry : entries)
        array.append(PairsJson(entry));
    return array;
}

inline void AddCamera(NvrRecorder& recorder, const FakeCamera& camera) {
    QJsonObject replies;
    for (const auto& [code, text] : camera.replies)
        replies[QString::number(code)] = QString::fromStdString(text);
    QJsonArray cameras = recorder.state["cameras"].toArray();
    cameras.append(QJsonObject{{"address", QString::fromStdString(camera.address)},
                               {"port", camera.port},
                               {"user", QString::fromStdString(camera.user)},
                               {"password", QString::fromStdString(camera.password)},
                               {"device", PairsJson(camera.device)},
                               {"network", PairsJson(camera.network)},
                               {"video_sources", EntriesJson(camera.videoSources)},
                               {"audio_sources", EntriesJson(camera.audioSources)},
                               {"ptz", EntriesJson(camera.ptz)},
                               {"video_encoders", EntriesJson(camera.videoEncoders)},
                               {"audio_encoders", EntriesJson(camera.audioEncoders)},
                               {"profiles", EntriesJson(camera.profiles)},
                               {"replies", replies}});
    recorder.state["cameras"] = cameras;
}

// A source, encoder or PTZ entry of token and name only.
inline Pairs TokenEntry(const std::string& token, const std::string& name) {
    return {{"token", token}, {"name", name}};
}

// A video encoder offering JPEG (640x480, 320x240; 1 to 15 frames) and H.264
// (1920x1080, 1280x720; 1 to 30 frames), H.264 current at 1280x720, quality
// 1 to 5, bit rate 4096.
inline Pairs VideoEncoderEntry(const std::string& token, const std::string& name, const std::string& quality,
                               const std::string& framerate) {
    return {{"token", token},
            {"name", name},
            {"codec_list", "jpeg|h264"},
            {"codec", "h264"},
            {"quality_min", "1"},
            {"quality_max", "5"},
            {"quality", quality},
            {"bitrate", "4096"},
            {"jpeg_resolution_list", "640x480|320x240"},
            {"h264_resolution_list", "1920x1080|1280x720"},
            {"resolution", "1280x720"},
            {"jpeg_framerate_min", "1"},
            {"jpeg_framerate_max", "15"},
            {"h264_framerate_min", "1"},
            {"h264_framerate_max", "30"},
            {"framerate", framerate}};
}

// An audio encoder "AE1" ("Voice") offering G.711 (64; 8) and G.726 (16, 24,
// 32, 40; 8, 16), G.711 current at 64 and 8.
inline Pairs VoiceEncoderEntry() {
    return {{"token", "AE1"},
            {"name", "Voice"},
            {"codec_list", "g711|g726"},
            {"codec", "g711"},
            {"g711_bitrate_list", "64"},
            {"g726_bitrate_list", "16|24|32|40"},
            {"bitrate", "64"},
            {"g711_samplerate_list", "8"},
            {"g726_samplerate_list", "8|16"},
            {"samplerate", "8"}};
}

// A profile: its token and name, then the members' tokens in the recorder's order.
inline Pairs ProfileEntry(const std::string& token, const std::string& name, const std::string& videoSource,
                          const std::string& audioSource, const std::string& videoEncoder,
                          const std::string& audioEncoder, const std::string& ptz) {
    return {{"token", token},
            {"name", name},
            {"videosource_token", videoSource},
            {"audiosource_token", audioSource},
            {"videoencoder_token", videoEncoder},
            {"audioencoder_token", audioEncoder},
            {"ptz_token", ptz}};
}

// The main dialog the camera code talks through: the recorder's address and
// account, English texts, and a log-in that gives the account set in
// nextLogin (cancels while it is empty).
class StandInMainDialog : public nvr::CBaseMainDlg {
public:
    StandInMainDialog() : nvr::CBaseMainDlg(ui::DialogTemplate{1000, "NVR", 400, 300, {}, 0}) {
        Lang().LoadLanguage(L"", nvr::kEnglish);
    }
    void Connect(const NvrRecorder& recorder, const std::string& user = "admin",
                 const std::string& password = "1234") {
        SetRecorder(recorder.Host(), recorder.Port(), user, password);
    }
    std::wstring nextUser, nextPassword;
    int loginsAsked = 0;

protected:
    int AskLogin(std::wstring& user, std::wstring& password) override {
        ++loginsAsked;
        if (nextUser.empty()) return ui::kIdCancel;
        user = nextUser;
        password = nextPassword;
        return ui::kIdOk;
    }
};

}  // namespace nvrtest
