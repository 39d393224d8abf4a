#pragma once
// A model list of one model type named by many cameras: the shape whose
// readers once kept a copy of the type per camera, so that a file of one
// megabyte cost gigabytes.

#include <cstddef>
#include <string>

namespace testsupport {

// bytes long (at least the cameras' own size): the type's Name fills what the
// cameras ("M0", "M1", ...) leave; root names the root element.
inline std::string OneTypeManyCameras(size_t cameras, size_t bytes, const std::string& root = "VardexModel") {
    const std::string head =
        "<?xml version=\"1.0\"?><" + root + "><Class><ModelTypeList><Type id=\"T\"><Name>";
    std::string tail = "</Name><FriendlyName>Big</FriendlyName></Type></ModelTypeList></Class><Cameras>";
    for (size_t i = 0; i < cameras; ++i) {
        tail += "<Camera id=\"" + std::to_string(i) + "\"><ModelType>T</ModelType><Model name=\"M" +
                std::to_string(i) + "\"/></Camera>";
    }
    tail += "</Cameras></" + root + ">\n";
    const size_t fixed = head.size() + tail.size();
    return head + std::string(bytes > fixed ? bytes - fixed : 1, 'N') + tail;
}

}  // namespace testsupport
