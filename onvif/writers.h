#pragma once
// Writing the types that go back to the device (encoder configurations,
// imaging settings) as schema elements: the modelled members in schema order,
// then what the type kept without modelling it.

#include <pugixml.hpp>

#include "onvif/onvif_types.h"
#include "onvif/xml_fields.h"

namespace onvif {

void AddVideoEncoderConfiguration(pugi::xml_node parent, const char* name,
                                  const tt__VideoEncoderConfiguration& c, WriteCheck& check);
void AddAudioEncoderConfiguration(pugi::xml_node parent, const char* name,
                                  const tt__AudioEncoderConfiguration& c, WriteCheck& check);
void AddImagingSettings(pugi::xml_node parent, const char* name, const tt__ImagingSettings20& s,
                        WriteCheck& check);

}  // namespace onvif
