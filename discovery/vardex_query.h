#pragma once
// The direct query of one of the maker's devices: "/config.txt", then the
// pages of the device's generation, into a DeviceQueryResult.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "discovery/device_info.h"
#include "discovery/model_list.h"
#include "discovery/scoutline.h"

namespace scoutline {

// Product data that picks a device's generation without a model list, and the
// maker's model codes.
struct VardexModelTables {
    struct Code {
        std::string model;
        int code = 0;
        bool prefix = false;  // compared on the first 7 characters
    };
    std::vector<std::string> secondGenerationPrefixes;  // compared on the first 7 characters
    std::vector<std::string> secondGenerationModels;
    std::vector<std::string> thirdGenerationModels;
    std::vector<Code> codes;
};
// Empty until the maker supplies the rows: every model then gets the first
// generation's query and code 0.
const VardexModelTables& BuiltInModelTables();

int VardexModelCode(const std::string& model, const VardexModelTables& tables);

// Lines of key=value, cut at 259 characters; the first line without "=" ends them.
void ParseConfigText(std::string_view text, std::map<std::string, std::string>& config);

// Flags bit 0 lets the first generation's query go on when the device refuses the credentials.
int QueryVardexDevice(const DeviceQuery& query, int flags, DeviceQueryResult& result,
                      const DiscoveryModelList& modelList, const VardexModelTables& tables);

}  // namespace scoutline
