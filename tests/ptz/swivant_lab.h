#pragma once
// CSwivant with its two sources replaceable: the protocol script of an id and
// the folder where onvif.so is looked for.

#include <string>

#include "ptz/device/swivant.h"

namespace ptz_test {

class LabSwivant : public CSwivant {
public:
    std::string script;       // replaces every id's script when not empty
    std::string onvifFolder;  // replaces the library's folder when not empty

protected:
    std::string ProtocolScript(int protocolId) const override {
        return script.empty() ? CSwivant::ProtocolScript(protocolId) : script;
    }
    std::string OnvifModuleFolder() const override {
        return onvifFolder.empty() ? CSwivant::OnvifModuleFolder() : onvifFolder;
    }
};

}  // namespace ptz_test
