#pragma once
// The Profile tab of the camera edit window (template 1081): the camera's
// profiles (list 1065) and, for the profile shown, which video source, video
// encoder, audio source, audio encoder and PTZ configuration it uses (lists
// 1066-1070, items "token : name"; the last three also offer "none"). Each
// item keeps its token and name, so a ":" in either travels unharmed. A
// member no item stands for shows no selection and keeps its token until the
// user picks an item. Apply sends each changed profile, one request each.

#include <array>
#include <memory>
#include <vector>

#include "nvr/cameras/cam_edit_tab.h"
#include "nvr/cameras/camera_profiles.h"

class QComboBox;

namespace nvr {

class CTextLV;

class CCamEditProfile : public CCamEditTab {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1081;
    static constexpr int kProfileListId = 1065;
    // The member lists by ProfileMember.
    static constexpr std::array<int, kProfileMembers> kMemberListIds{1066, 1068, 1067, 1069, 1070};

    explicit CCamEditProfile(CCamEdit& owner);
    ~CCamEditProfile() override;

    int LoadSetup() override;
    int ApplyControls() override;
    int IsModified() override;
    // A refused write sets every profile back to the loaded ones.
    int SaveSetup() override;

protected:
    bool OnInitDialog() override;
    void paintEvent(QPaintEvent* event) override;

private:
    void FillTab();
    void ShowProfile(int index);
    void OnProfileChosen();
    QComboBox* MemberList(int member) const;
    // Members that have a "none" item first.
    static bool HasNoneItem(int member);

    std::unique_ptr<CProfileDetail> working_;
    std::unique_ptr<CProfileDetail> loaded_;
    int shown_ = 0;
    bool filling_ = false;
    // What each item of a member list stands for, by ProfileMember.
    std::array<std::vector<CTok>, kProfileMembers> items_;
};

}  // namespace nvr
