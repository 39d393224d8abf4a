#pragma once
// PTZ service (_tptz__) types; see onvif_types.h. tt__PTZConfiguration is in
// media_types.h, since profiles carry it too.

#include <optional>
#include <string>
#include <vector>

#include "onvif/imaging_types.h"
#include "onvif/media_types.h"

struct _tptz__GetConfigurationsResponse {
    std::vector<tt__PTZConfiguration> PTZConfiguration;
};

struct _tptz__GetConfigurationResponse {
    tt__PTZConfiguration PTZConfiguration;
};

struct tt__PTZNode {
    std::string token;
    std::optional<std::string> Name;
};

struct _tptz__GetNodesResponse {
    std::vector<tt__PTZNode> PTZNode;
};

// The ranges are required by the schema but checked by callers: a
// description without them is kept, with the range absent.
struct tt__Space2DDescription {
    std::string URI;
    std::optional<tt__FloatRange> XRange;
    std::optional<tt__FloatRange> YRange;
};

struct tt__Space1DDescription {
    std::string URI;
    std::optional<tt__FloatRange> XRange;
};

struct tt__PTZSpaces {
    std::vector<tt__Space2DDescription> AbsolutePanTiltPositionSpace;
    std::vector<tt__Space1DDescription> AbsoluteZoomPositionSpace;
    std::vector<tt__Space2DDescription> RelativePanTiltTranslationSpace;
    std::vector<tt__Space1DDescription> RelativeZoomTranslationSpace;
    std::vector<tt__Space2DDescription> ContinuousPanTiltVelocitySpace;
    std::vector<tt__Space1DDescription> ContinuousZoomVelocitySpace;
    std::vector<tt__Space1DDescription> PanTiltSpeedSpace;
    std::vector<tt__Space1DDescription> ZoomSpeedSpace;
};

struct tt__PTZConfigurationOptions {
    std::optional<tt__PTZSpaces> Spaces;
};

struct _tptz__GetConfigurationOptionsResponse {
    tt__PTZConfigurationOptions PTZConfigurationOptions;
};
