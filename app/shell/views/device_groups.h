#pragma once
// The user's device groups below the tree's "Group" node: the texts and menu
// entries they use. The group operations themselves are DeviceTreeView's
// (device_groups.cpp); groups live only while the program runs.

#include <QString>

#include <string_view>

namespace corvexa::device_groups {

// One menu entry; command 0 is a separator.
struct MenuEntry {
    int command;
    std::u16string_view key;
};

// Language section of the group menus.
inline constexpr std::u16string_view kMenuSection = u"GroupMenu";

// Menu of the "Group" node; "Export" only while a group exists.
inline constexpr MenuEntry kRootMenuAdd{32796, u"AddGroup"};
inline constexpr MenuEntry kRootMenuExport{32799, u"Export"};

// Menu of a user group.
inline constexpr MenuEntry kGroupMenu[] = {
    {32796, u"AddGroup"}, {32797, u"RenameGroup"}, {32798, u"DeleteGroup"}, {0, u""}, {32799, u"Export"}};

// The name a new group starts with (a resource text, the same in every language).
QString NewGroupName();

}  // namespace corvexa::device_groups
