/*
 * Makes image buttons act as a radio set through one static table from group key to member
 * buttons. The table holds plain pointers, so the destructor takes the button out of its group,
 * and joining a group first leaves the old one, which keeps a button in one group at most. A press
 * selects the button, clears the others and then posts the command, so the owner finds the new
 * selection in place.
 */
#include "nvr/controls/group_button.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <random>
#include <vector>

namespace nvr {

namespace {

std::map<std::uint32_t, std::vector<CGButton*>>& Groups() {
    static std::map<std::uint32_t, std::vector<CGButton*>> groups;
    return groups;
}

std::mt19937& Generator() {
    static std::mt19937 generator(
        static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    return generator;
}

}  // namespace

CGButton::CGButton(QWidget* parent) : CIButton(parent) {
    Generator();
}

CGButton::~CGButton() {
    LeaveGroup();
}

void CGButton::AddToGroup(std::uint32_t key, CGButton* button) {
    if (button == nullptr) return;
    // Also when the key stays the same: the button moves to the end instead of being listed twice.
    button->LeaveGroup();
    Groups()[key].push_back(button);
    button->key_ = key;
    button->grouped_ = true;
}

std::uint32_t CGButton::RandomGroupKey() {
    return Generator()();
}

int CGButton::GroupSize(std::uint32_t key) {
    // find, not [], so that asking about an unknown key adds no empty group.
    const auto it = Groups().find(key);
    return it == Groups().end() ? 0 : static_cast<int>(it->second.size());
}

void CGButton::LeaveGroup() {
    if (!grouped_) return;
    grouped_ = false;
    auto it = Groups().find(key_);
    if (it == Groups().end()) return;
    std::erase(it->second, this);
    if (it->second.empty()) Groups().erase(it);
}

void CGButton::SetSelected(bool on) {
    selected_ = on;
    SetState(on ? kStatePressed : kStateNormal);
}

void CGButton::OnButtonDown() {
    if (selected_) return;
    SetSelected(true);
    // Disabled buttons are passed over, since SetSelected(false) would give them the normal image
    // in place of the disabled one.
    if (grouped_)
        for (CGButton* other : Groups()[key_])
            if (other != this && other->IsButtonEnabled()) other->SetSelected(false);
    Notify(kPressCode);
}

void CGButton::OnButtonUp() {}

void CGButton::OnHover() {
    // The base class would redraw for the hover and, on leaving, set the normal state, losing the
    // pressed look of the selection.
    if (!selected_) CIButton::OnHover();
}

void CGButton::OnMouseLeave() {
    if (!selected_) CIButton::OnMouseLeave();
}

}  // namespace nvr
