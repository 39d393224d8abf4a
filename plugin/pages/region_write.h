#pragma once
// The preview editor's changes of one region or mask (create, move, delete), written by the page that
// carries them through a read of the device's regions just before each (dialog_write.h): a move merges
// onto the region as the device holds it then (its rectangle one field), a delete goes only for a region
// as the page showed it, and a region another client deleted is not made again. What is not written is
// told, and the page then shows the device's regions.

#include <QString>

#include <optional>

#include "plugin/pages/loaded_region_texts.h"
#include "plugin/protocol/vardex_vmd.h"
#include "plugin/video/region_info.h"

namespace setup {

class CSetupInterface;

struct RegionWrite {
    bool masks = false;  // the privacy masks ("masking"), else motion regions ("md_rgn")
    QString id;          // the region's id as the device wrote it; empty for a create
    QString name;        // the region's name as the page shows it
    QString shown;       // its fields as the page shows them ("masking_name=..&masking_left=..")
};

// The fields of row's region as the page shows it, named as a request on it names them.
QString RegionShownFields(const LoadedRegionTexts& texts, int row, const preview::RegionInfo& region,
                          bool masks);

// Writes tail (the editor's request) for region through page's region client; the device's reply, or
// none when nothing was written (told) or the device refused it.
std::optional<QString> WriteRegionChange(CSetupInterface& page, protocol::CVardexVMD& client,
                                         const RegionWrite& region, const QString& tail);

}  // namespace setup
