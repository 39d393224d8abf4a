#pragma once
// A protocol script's header (maker, model, version and the ranges with their
// defaults) and the command builder that speaks the script.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ptz::script {

class PtzCommandBuilder;

struct ScriptHeader {
    std::string maker, model, version;  // MAK, MDL, VER: at most 39 characters each
    int cameraAddress[3] = {};          // CAD: minimum, maximum, default
    int panSpeed[3] = {};               // PSD
    int tiltSpeed[3] = {};              // TSD
    int presets[2] = {};                // PRE: minimum, maximum
    int autoScans[2] = {};              // ASC
    int tours[2] = {};                  // TUR
    int patterns[2] = {};               // PTN
};

// The lines of a script: they end at CR or LF; empty lines are left out.
std::vector<std::string_view> ScriptLines(std::string_view text);
// Header lines are known by the key at characters 5 to 7; other lines are skipped.
ScriptHeader ReadHeader(std::string_view text);

class PtzProtocolDescriptor {
public:
    // The script compiled into the library for the id (none for an unknown id).
    explicit PtzProtocolDescriptor(int protocolId);
    // A script given as text.
    PtzProtocolDescriptor(int protocolId, std::string script);
    ~PtzProtocolDescriptor();
    PtzProtocolDescriptor(const PtzProtocolDescriptor&) = delete;
    PtzProtocolDescriptor& operator=(const PtzProtocolDescriptor&) = delete;

    int ProtocolId() const { return protocolId_; }
    bool HasScript() const { return hasScript_; }
    const std::string& Script() const { return script_; }
    const ScriptHeader& Header() const { return header_; }
    PtzCommandBuilder& Builder() { return *builder_; }

private:
    int protocolId_;
    bool hasScript_;
    std::string script_;
    ScriptHeader header_;
    std::unique_ptr<PtzCommandBuilder> builder_;
};

}  // namespace ptz::script
