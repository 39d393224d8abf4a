// The PTZ service's responses.

#include <type_traits>

#include "onvif/responses.h"
#include "onvif/soap.h"
#include "onvif/xml_fields.h"

namespace onvif {

namespace {

// The response elements and their direct children are looked up in this namespace; what lies
// deeper is looked up in kTt.
const char* const kTptz = ns::kPtz;

// The node itself is tested, not its text: an element sent empty still gives a present value, and
// only a missing one gives nullopt.
std::optional<std::string> OptionalText(pugi::xml_node parent, const char* name) {
    pugi::xml_node node = Child(parent, kTt, name);
    if (!node) return std::nullopt;
    return Narrow(node);
}

// For a missing attribute pugixml's value() is an empty string and not null, so ToFloat gets text
// to read either way.
float FloatAttribute(pugi::xml_node node, const char* name) {
    return ToFloat(node.attribute(name).value());
}

std::optional<std::string> OptionalAttribute(pugi::xml_node node, const char* name) {
    if (!node.attribute(name)) return std::nullopt;
    return AttributeText(node, name);
}

// One reader serves both description types. Entries keep the device's order, and an empty vector
// means that spaces holds no element of this name.
template <typename Description>
std::vector<Description> ReadSpaces(pugi::xml_node spaces, const char* name) {
    std::vector<Description> out;
    for (pugi::xml_node node : Children(spaces, kTt, name)) {
        Description& d = out.emplace_back();
        d.URI = Narrow(Child(node, kTt, "URI"));
        d.XRange = OptionalFloatRange(node, kTt, "XRange");
        // tt__Space1DDescription has no YRange member, so the choice must be made at compile time;
        // a plain if would not build for it.
        if constexpr (std::is_same_v<Description, tt__Space2DDescription>)
            d.YRange = OptionalFloatRange(node, kTt, "YRange");
    }
    return out;
}

}  // namespace

// The name of node is not checked here: the caller has already picked the element, from a PTZ
// response or from a profile.
tt__PTZConfiguration ReadPtzConfigurationElement(pugi::xml_node node) {
    tt__PTZConfiguration c;
    c.token = AttributeText(node, "token");
    // Name and NodeToken go through NarrowAsSent, as user names do in ReadUsers, where spaces
    // around a text tell two values apart.
    c.Name = NarrowAsSent(Child(node, kTt, "Name"));
    c.UseCount = Int(Child(node, kTt, "UseCount"));
    c.NodeToken = NarrowAsSent(Child(node, kTt, "NodeToken"));
    // The lookup needs this exact spelling, "PantTilt"; the other fields are looked up with
    // "PanTilt".
    c.DefaultAbsolutePantTiltPositionSpace = OptionalText(node, "DefaultAbsolutePantTiltPositionSpace");
    c.DefaultAbsoluteZoomPositionSpace = OptionalText(node, "DefaultAbsoluteZoomPositionSpace");
    c.DefaultRelativePanTiltTranslationSpace = OptionalText(node, "DefaultRelativePanTiltTranslationSpace");
    c.DefaultRelativeZoomTranslationSpace = OptionalText(node, "DefaultRelativeZoomTranslationSpace");
    c.DefaultContinuousPanTiltVelocitySpace = OptionalText(node, "DefaultContinuousPanTiltVelocitySpace");
    c.DefaultContinuousZoomVelocitySpace = OptionalText(node, "DefaultContinuousZoomVelocitySpace");
    // The speed is created before its parts are looked at, so an element holding neither PanTilt
    // nor Zoom gives a present speed with both parts absent.
    if (pugi::xml_node speed = Child(node, kTt, "DefaultPTZSpeed")) {
        tt__PTZSpeed& s = c.DefaultPTZSpeed.emplace();
        if (pugi::xml_node panTilt = Child(speed, kTt, "PanTilt")) {
            // The initialisers are positional (x, y, space), so reordering the struct's fields
            // would swap values without an error.
            s.PanTilt = tt__PTZSpeedPart2D{FloatAttribute(panTilt, "x"), FloatAttribute(panTilt, "y"),
                                           OptionalAttribute(panTilt, "space")};
        }
        if (pugi::xml_node zoom = Child(speed, kTt, "Zoom"))
            s.Zoom = tt__PTZSpeedPart1D{FloatAttribute(zoom, "x"), OptionalAttribute(zoom, "space")};
    }
    c.DefaultPTZTimeout = OptionalText(node, "DefaultPTZTimeout");
    return c;
}

// No configurations at all is still a success with an empty list. Entries are appended without
// clearing, so out should be a fresh object, as the one Read passes is.
bool ReadPtzConfigurations(pugi::xml_node content, _tptz__GetConfigurationsResponse& out) {
    if (!Is(content, kTptz, "GetConfigurationsResponse")) return false;
    for (pugi::xml_node node : Children(content, kTptz, "PTZConfiguration"))
        out.PTZConfiguration.push_back(ReadPtzConfigurationElement(node));
    return true;
}

bool ReadPtzConfiguration(pugi::xml_node content, _tptz__GetConfigurationResponse& out) {
    if (!Is(content, kTptz, "GetConfigurationResponse")) return false;
    pugi::xml_node node = Child(content, kTptz, "PTZConfiguration");
    // Unlike the list above, a response without its one configuration is refused, which Read
    // reports as kOnvifBadReply.
    if (!node) return false;
    out.PTZConfiguration = ReadPtzConfigurationElement(node);
    return true;
}

bool ReadPtzNodes(pugi::xml_node content, _tptz__GetNodesResponse& out) {
    if (!Is(content, kTptz, "GetNodesResponse")) return false;
    for (pugi::xml_node node : Children(content, kTptz, "PTZNode")) {
        tt__PTZNode& n = out.PTZNode.emplace_back();
        n.token = AttributeText(node, "token");
        // A node without a Name is kept, with the name absent, so its token can still be used.
        n.Name = OptionalText(node, "Name");
    }
    return true;
}

bool ReadPtzConfigurationOptions(pugi::xml_node content, _tptz__GetConfigurationOptionsResponse& out) {
    if (!Is(content, kTptz, "GetConfigurationOptionsResponse")) return false;
    pugi::xml_node options = Child(content, kTptz, "PTZConfigurationOptions");
    // The options element is required, but Spaces inside it is not: without Spaces the reader
    // succeeds and leaves the optional empty.
    if (!options) return false;
    pugi::xml_node spaces = Child(options, kTt, "Spaces");
    if (!spaces) return true;
    tt__PTZSpaces& s = out.PTZConfigurationOptions.Spaces.emplace();
    s.AbsolutePanTiltPositionSpace =
        ReadSpaces<tt__Space2DDescription>(spaces, "AbsolutePanTiltPositionSpace");
    s.AbsoluteZoomPositionSpace = ReadSpaces<tt__Space1DDescription>(spaces, "AbsoluteZoomPositionSpace");
    s.RelativePanTiltTranslationSpace =
        ReadSpaces<tt__Space2DDescription>(spaces, "RelativePanTiltTranslationSpace");
    s.RelativeZoomTranslationSpace =
        ReadSpaces<tt__Space1DDescription>(spaces, "RelativeZoomTranslationSpace");
    s.ContinuousPanTiltVelocitySpace =
        ReadSpaces<tt__Space2DDescription>(spaces, "ContinuousPanTiltVelocitySpace");
    s.ContinuousZoomVelocitySpace = ReadSpaces<tt__Space1DDescription>(spaces, "ContinuousZoomVelocitySpace");
    // Both speed spaces are one-dimensional, the pan/tilt one too, so no YRange is read for them.
    s.PanTiltSpeedSpace = ReadSpaces<tt__Space1DDescription>(spaces, "PanTiltSpeedSpace");
    s.ZoomSpeedSpace = ReadSpaces<tt__Space1DDescription>(spaces, "ZoomSpeedSpace");
    return true;
}

}  // namespace onvif
