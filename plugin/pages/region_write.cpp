/*
 * Carries one region change from the preview editor to the device with regard to what other
 * clients did meanwhile. RegionShownFields renders a region as the page shows it.
 * WriteRegionChange starts from that rendering, has the device's regions read afresh, and lets
 * DialogWrite decide between the two. A change it does not pass is told to the user; one it passes
 * is sent, and the device's reply goes back to the caller.
 */
#include "plugin/pages/region_write.h"

#include <QMetaObject>
#include <QPointer>

#include "platform/ui/live_wait.h"
#include "plugin/framework/dialog_write.h"
#include "plugin/framework/main_dialog.h"
#include "plugin/framework/setup_interface.h"

namespace setup {

namespace {

const QStringList kRegionSuffixes = {"_name", "_left", "_top", "_right", "_bottom"};

QString RegionPrefix(bool masks) {
    return masks ? QStringLiteral("masking") : QStringLiteral("md_rgn");
}

// The page shows the device's regions again once the editor's change has unwound.
void ReloadRegionsLater(CSetupInterface& page) {
    // Queued, so Load runs from the event loop after this call has returned; the QPointer is null
    // by then if the page is gone.
    QMetaObject::invokeMethod(
        &page,
        [target = QPointer<CSetupInterface>(&page)] {
            if (target) target->Load();
        },
        Qt::QueuedConnection);
}

}  // namespace

QString RegionShownFields(const LoadedRegionTexts& texts, int row, const preview::RegionInfo& region,
                          bool masks) {
    const QString prefix = RegionPrefix(masks);
    // The name as loaded comes first; the editor's copy stands in when the row has none.
    const QString name = texts.Text(row, "_name").value_or(QString::fromStdWString(region.name));
    return prefix + QStringLiteral("_name=") + name + u'&' + prefix + QStringLiteral("_left=") +
           texts.Number(row, "_left", region.left) + u'&' + prefix + QStringLiteral("_top=") +
           texts.Number(row, "_top", region.top) + u'&' + prefix + QStringLiteral("_right=") +
           texts.Number(row, "_right", region.right) + u'&' + prefix + QStringLiteral("_bottom=") +
           texts.Number(row, "_bottom", region.bottom);
}

std::optional<QString> WriteRegionChange(CSetupInterface& page, protocol::CVardexVMD& client,
                                         const RegionWrite& region, const QString& tail) {
    const QString prefix = RegionPrefix(region.masks);
    const auto again = [&page, &client, &region, prefix]() -> DialogRead {
        const auto load = [&] { return region.masks ? client.LoadMasks() : client.LoadMotionRegions(); };
        if (!ui::WaitLiveFor(&page, load, 0)) return {};
        const QString text = QString::fromStdWString(client.LoadedText());
        // A create has no row to look for, so it counts as held with no fields instead of as gone.
        if (region.id.isEmpty()) return {DialogRead::Kind::Held, {}};
        const std::optional<QString> fields = NumberedRowFields(text, prefix, region.id, kRegionSuffixes);
        if (!fields) return {DialogRead::Kind::Gone, {}};
        return {DialogRead::Kind::Held, *fields};
    };
    const QueryPairs pairs = SplitQuery(tail);
    const QString* method = DialogValue(pairs, QStringLiteral("method"));
    const bool deleting = method && *method == u"delete";
    // The rendering of the region as the page showed it: the tail with the shown fields.
    const QueryPairs shown = SplitQuery(region.shown);
    // The base has the tail's keys in the tail's order, with the shown value where there is one. A
    // tail "app=set&md_rgn_left=40" over a shown left of 10 gives "app=set&md_rgn_left=10", so
    // only the left differs.
    QStringList base;
    for (const auto& [key, value] : pairs)
        base.push_back(key + u'=' + (DialogValue(shown, key) ? *DialogValue(shown, key) : value));
    DialogWrite write;
    write.Open(region.shown, base.join(u'&'), again);
    // The four sides count as one field: a left from this move beside a right from another client
    // would make a rectangle nobody drew.
    write.Together({prefix + QStringLiteral("_left"), prefix + QStringLiteral("_top"),
                    prefix + QStringLiteral("_right"), prefix + QStringLiteral("_bottom")});
    const DialogWrite::Result result = deleting ? write.Delete() : write.Edit(tail);
    if (result.outcome != DialogWrite::Outcome::Write) {
        const std::vector<DialogField> fields = {
            {prefix + QStringLiteral("_name"), QStringLiteral("Name"), {}, {}},
            {prefix + QStringLiteral("_left"), QStringLiteral("Left"), {}, {}},
            {prefix + QStringLiteral("_top"), QStringLiteral("Top"), {}, {}},
            {prefix + QStringLiteral("_right"), QStringLiteral("Right"), {}, {}},
            {prefix + QStringLiteral("_bottom"), QStringLiteral("Bottom"), {}, {}},
        };
        const QString row =
            (region.masks ? QStringLiteral("the mask ") : QStringLiteral("the region ")) + region.name;
        TellDialogOutcome(&page, *page.Owner(), row, QString(), fields, result, deleting);
        if (result.outcome != DialogWrite::Outcome::ReadFailed) ReloadRegionsLater(page);
        return std::nullopt;
    }
    // Only an edit of an existing region sends the merged query; creates and deletes send the
    // editor's own request.
    const QString query = deleting || region.id.isEmpty() ? tail : result.query;
    const char* raw = nullptr;
    const auto send = [&] { return client.SendSet(query.toStdWString(), &raw); };
    // A null reply after a successful send becomes an empty string, which a caller can tell from
    // the nullopt of a failed one.
    if (!ui::WaitLiveFor(&page, send, 0)) return std::nullopt;
    return QString::fromUtf8(raw != nullptr ? raw : "");
}

}  // namespace setup
