#include "multisetup/upload_targets.h"

namespace multisetup {

namespace {

constexpr char kNotCompleted[] = "Update is not completed.";

// Every CGI but the encoders' update page takes the "app=set" query.
UploadTarget WithSetQuery(const wchar_t* cgi, const wchar_t* field) {
    return {std::wstring(cgi) + L"?app=set", field};
}

bool BodyContains(const std::string& body, const char* text) {
    return body.find(text) != std::string::npos;
}

// The families that answer an upload with a page rather than a "res" value.
bool AnswersWithPage(const std::wstring& family) {
    return family == L"Wistra" || family == L"Ostrel";
}

bool AnswersWithRes(const std::wstring& family) {
    return IsPardeenFamily(family) || family == L"Quorrin";
}

constexpr char kResRefused[] = "res=400";

// For the "res" families: the state of a 200 reply's "res=200" or "res=400", else kFail.
int JudgeRes(int status, const std::string& body, int accepted, int refusedFile) {
    if (status != 200) return kFail;
    if (BodyContains(body, "res=200")) return accepted;
    if (BodyContains(body, kResRefused)) return refusedFile;
    return kFail;
}

// A status that says the request was not taken, whatever the body says.
bool StatusRefuses(int status) {
    return status < 200 || status >= 400;
}

// The body by which a family's device refuses what it was sent.
bool BodyRefuses(const std::wstring& family, const std::string& body) {
    if (AnswersWithPage(family)) return BodyContains(body, kNotCompleted);
    if (AnswersWithRes(family)) return BodyContains(body, kResRefused);
    return false;
}

}  // namespace

bool IsPardeenFamily(const std::wstring& family) {
    return family == L"Pardeen" || family == L"Pardeen2" || family == L"Pardeen3";
}

std::optional<UploadTarget> FirmwareTarget(const std::wstring& family, int type) {
    switch (type) {
        case UpgradeSystem:
            if (family == L"Wistra") return UploadTarget{L"/admin/update.html", L"fimage"};
            if (family == L"Ostrel" || IsPardeenFamily(family))
                return WithSetQuery(L"/system/update.php", L"fimage");
            if (family == L"Quorrin") return WithSetQuery(L"/update.php", L"fimage");
            return std::nullopt;
        case UpgradeCameraModule:
            return WithSetQuery(L"/ptz/camera_update.php", L"file_camera_upgrade");
        case UpgradeDomeModule:
            return WithSetQuery(L"/ptz/dome_update.php", L"file_dome_upgrade");
        case UpgradeVca:
            return WithSetQuery(L"/system/vca_update.php", L"vcafimage");
        default:
            return std::nullopt;
    }
}

std::optional<UploadTarget> RestoreTarget(const std::wstring& family) {
    if (family == L"Wistra") return UploadTarget{L"/admin/update.html", L"backupsaveformfile"};
    if (family == L"Ostrel" || IsPardeenFamily(family))
        return WithSetQuery(L"/system/restore.cgi", L"backupsaveformfile");
    if (family == L"Quorrin") return WithSetQuery(L"/update.php", L"backupsaveformfile");
    return std::nullopt;
}

// A refused account is told at once, whatever the family's page says.
int JudgeFirmwareReply(const std::wstring& family, int type, int status, const std::string& body) {
    if (status == 401) return kWrongAccount;
    if (StatusRefuses(status)) return kFail;
    if (AnswersWithPage(family)) return BodyRefuses(family, body) ? kFail : kDeviceRebooting;
    if (AnswersWithRes(family))
        return JudgeRes(status, body, type == UpgradeVca ? kSuccess : kDeviceRebooting, kWrongFirmware);
    return kFail;
}

int JudgeRestoreReply(const std::wstring& family, int status, const std::string& body) {
    if (status == 401) return kWrongAccount;
    if (StatusRefuses(status)) return kFail;
    if (AnswersWithPage(family)) return BodyRefuses(family, body) ? kFail : kSuccess;
    if (AnswersWithRes(family)) return JudgeRes(status, body, kSuccess, kWrongBackup);
    return kFail;
}

bool DeviceTookSetting(const std::wstring& family, int status, const std::string& body) {
    return status == 200 && !BodyRefuses(family, body);
}

}  // namespace multisetup
