#include "plugin/pages/pardeen_pages.h"

#include "plugin/pages/setup_system_info.h"
#include "plugin/pages/setup_system_net_ddns.h"

namespace setup {

namespace {

constexpr PageClass kPages[] = {
    {CSetupSystemNetDDNS::kTemplateId, &MakePage<CSetupSystemNetDDNS>},
    {CSetupSystemInfo::kTemplateId, &MakePage<CSetupSystemInfo>},
};

}  // namespace

std::span<const PageClass> PardeenPages() {
    return kPages;
}

}  // namespace setup
