#pragma once
// "Source" under "Live View" of the 4-channel server ("/admin/live_source.html"):
// the picture its own live view shows and the one its BNC output shows, the
// quad picture or one channel each. While the server runs its sequence mode
// that mode picks the live picture, and a BNC output synchronized with the
// live view follows it.

#include "plugin/wistra/wistra_page.h"

namespace wistra {

class CSetup4CHLiveviewSource : public CWistraPage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1022;
    static constexpr int kIdLiveQuad = 1141;  // then "Channel 1" to "Channel 4": 1142-1145
    static constexpr int kIdLiveChannel4 = 1145;
    static constexpr int kIdSynchronize = 1146;
    static constexpr int kIdBncQuad = 1147;  // then "Channel 1" to "Channel 4": 1148-1151
    static constexpr int kIdBncChannel4 = 1151;

    CSetup4CHLiveviewSource(int pageId, setup::CMainDialog* owner);
    int LoadSetup() override;
    bool MakeSetupQuery(QString& query) override;

private:
    void ApplySynchronizeRule();
};

}  // namespace wistra
