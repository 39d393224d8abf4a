#pragma once
// Every Dravent page's units as the pages declare them: what the module's docs list and the tests sweep.
// A page whose save writes one part of the device names that part's elements for each setting.

#include <QString>
#include <QStringList>

#include <vector>

namespace dravent {

struct DeclaredUnit {
    QString name;
    QStringList settings;
    QStringList elements;  // dotted paths inside the page's part; empty for a page written by controls
};

struct PageUnits {
    int pageId;
    QString page;  // the tree item that shows it
    std::vector<DeclaredUnit> units;
};

std::vector<PageUnits> DraventPageUnits();

}  // namespace dravent
