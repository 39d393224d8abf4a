/*
 * Derives the 3x page's lists and keys from those of the 20x box page and adds a picture effect
 * and Smart Focus. Both tables are changed at the same two keys, so the list order and the query
 * order stay in step.
 */
#include "plugin/ostrel/setup_video_3x_appearance.h"

#include <algorithm>
#include <cstring>

namespace ostrel {

namespace {

using Appearance3x = CSetupVideo3xAppearance;

// Puts item just after the one of key.
template <class Item>
void Appearance3xInsertAfter(std::vector<Item>& items, const char* key, Item item) {
    const auto at = std::find_if(items.begin(), items.end(),
                                 [&](const Item& other) { return std::strcmp(other.key, key) == 0; });
    // Without a match the item goes to the end, since stepping past end() is not allowed.
    items.insert(at == items.end() ? at : at + 1, std::move(item));
}

const std::vector<setup::KeyedList>& Appearance3xLists() {
    static const std::vector<setup::KeyedList> lists = [] {
        // A copy, because the 20x box page uses the original; the relabelling below must not reach
        // it.
        std::vector<setup::KeyedList> made = Appearance3x::Box20xLists();
        for (setup::KeyedList& list : made) {
            // Matched by control id, so the order of the box page's lists does not matter here.
            if (list.id == Appearance3x::kIdInterval) list.label = QStringLiteral("Interval");
            if (list.id == Appearance3x::kIdFocusLimit) list.entries = {"Under 30 cm", "30 cm"};
        }
        Appearance3xInsertAfter(made, "chroma",
                                {"pic_effect",
                                 Appearance3x::kIdPicEffect,
                                 QStringLiteral("Pic.Effect"),
                                 {"Off", "Neg. Art", "Monochrome"}});
        Appearance3xInsertAfter(made, "af_limit",
                                {"af_smart_focus",
                                 Appearance3x::kIdSmartFocus,
                                 QStringLiteral("Smart Focus"),
                                 {"Off", "Day & Night", "Zoom", "All"}});
        return made;
    }();
    return lists;
}

// The 20x box page's keys with the effect after chroma and Smart Focus after
// the focus limit; af_enable is read only.
const std::vector<ImageKey>& Appearance3xKeys() {
    // Static because the base page keeps referring to the keys for its whole life; a local vector
    // would leave it with a dangling span.
    static const std::vector<ImageKey> keys = [] {
        const std::span<const ImageKey> box = Appearance3x::Box20xKeys();
        std::vector<ImageKey> made(box.begin(), box.end());
        Appearance3xInsertAfter(made, "chroma",
                                {"pic_effect", Appearance3x::kIdPicEffect, ImageKey::Kind::kList});
        Appearance3xInsertAfter(made, "af_limit",
                                {"af_smart_focus", Appearance3x::kIdSmartFocus, ImageKey::Kind::kList});
        return made;
    }();
    return keys;
}

}  // namespace

CSetupVideo3xAppearance::CSetupVideo3xAppearance(int pageId, setup::CMainDialog* owner)
    : CCameraBoxAppearancePage(pageId, kTemplateId, owner, Appearance3xLists(), Appearance3xKeys(),
                               kIdSmartFocus) {}

void CSetupVideo3xAppearance::ShowReply(const setup::SetupReply& reply) {
    CCameraBoxAppearancePage::ShowReply(reply);
    // Follows the base call so that enabling done there cannot undo the greying. Focus speed,
    // focus limit and Smart Focus are not in the set and stay as the base left them.
    if (reply.Int("af_enable") == 0)
        EnableAll({kIdFocusMode, kIdActive, kIdInterval, kIdFocusSensitivity}, false);
}

}  // namespace ostrel
