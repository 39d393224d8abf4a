#pragma once
// The ONVIF schema types that COnvifManage hands out, named after the schema
// (tt: common schema, _tds__: device service, _trt__: media service,
// _timg__: imaging service, _tptz__: PTZ service) and with
// the schema's element names as members. An optional element is a
// std::optional, a repeated one a std::vector; texts are narrow in the legacy
// ("ANSI") encoding, as every caller reads them.
//
// Enumerations have the schema's order as values; a text outside the list
// reads as -1, and a type that is written back keeps the device's text beside
// it (the member's name with "Text"), so an untouched value goes back as it
// came. Types that are written back also keep what they do not model: the
// child elements in Any (as the device sent them, UTF-8, with their
// namespaces declared on each) and the attributes in AnyAttribute; both are
// sent again after the modelled members.

#include "onvif/device_types.h"
#include "onvif/imaging_types.h"
#include "onvif/media_types.h"
#include "onvif/ptz_types.h"
#include "onvif/schema_basics.h"
