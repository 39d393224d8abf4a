#pragma once
// The title box of the dome pages in a window of the Ostrel build: on a "D_D"
// camera module the build's upper-case edit of letters, digits and space (6
// characters, dome title font), on others a read-only edit (12 characters).
// Either takes id 2284; neither lets a typed character split the query.

#include "platform/ui/dialog.h"

namespace setup {

class CMainDialog;

inline constexpr int kIdDomeTitle = 2284;
inline constexpr int kDomeTitleEditable = 6;
inline constexpr int kDomeTitleReadOnly = 12;

// Whether the camera takes titles typed on the page ("M1" with "D_D").
bool TakesTypedTitles(const CMainDialog& owner);
// The title box at rect (dialog units; null: laid out).
ui::ControlSpec DomeTitleSpec(const CMainDialog& owner, ui::DlgRect rect = {});
// The build's upper-case edit whatever the camera, at most 6 typed characters.
ui::ControlSpec UpperCaseTitleSpec(const CMainDialog& owner, ui::DlgRect rect = {});

}  // namespace setup
