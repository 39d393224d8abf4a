/*
 * Reads a model list from XML into maps in a single pass, in document order, and then answers
 * which type name a camera model has. LoadModelList tries two places and keeps the first that
 * loads; after that Load does nothing until Clear. The maps carry no lock, so loading has to be
 * finished before other threads look names up.
 */
#include "discovery/model_list.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <new>

#include "common/text.h"
#include "common/xml.h"

namespace scoutline {

namespace {

// Element name without its namespace prefix.
const char* BaseName(const pugi::xml_node& node) {
    const char* name = node.name();
    const char* colon = std::strrchr(name, ':');
    return colon ? colon + 1 : name;
}

bool Is(const pugi::xml_node& node, const char* name) {
    return std::strcmp(BaseName(node), name) == 0;
}

// Leading digits after optional blanks and a sign; 0 when there are none.
int Decimal(const std::wstring& text) {
    // On 64-bit Linux long is wider than int, so 3000000000 is clamped to 2147483647 instead of
    // being wrapped by the cast.
    long value = std::wcstol(text.c_str(), nullptr, 10);
    if (value > 0x7FFFFFFFL) return 0x7FFFFFFF;
    if (value < -0x7FFFFFFFL - 1) return -0x7FFFFFFF - 1;
    return static_cast<int>(value);
}

}  // namespace

bool DiscoveryModelList::Load(const std::wstring& path) {
    if (loaded_) return true;
    try {
        // Read fills the members directly, so running out of memory midway leaves them half
        // filled; the handler empties them before another path is tried.
        return Read(path);
    } catch (const std::bad_alloc&) {
        // A list the memory cannot hold is one that does not load: the next place is tried.
        Clear();
        // Clear does not touch these two, so they are reset by hand.
        customerName_.clear();
        onvifEnable_ = 0;
        return false;
    }
}

bool DiscoveryModelList::Read(const std::wstring& path) {
    common::CXML xml;
    // Both early returns come before any member is written, so a file that is refused leaves the
    // object as it was.
    if (!xml.LoadFile(path, kMaxModelListBytes)) return false;
    pugi::xml_node root = xml.GetRootElement();
    if (!root) return false;

    std::wstring text;
    for (pugi::xml_node child = root.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) continue;
        if (Is(child, "Customer")) {
            xml.GetChildText(customerName_, child, L"Name");
        } else if (Is(child, "Device")) {
            pugi::xml_node onvif;
            xml.GetChildNode(onvif, child, L"Onvif");
            if (onvif) {
                xml.GetAttribute(text, onvif, L"enable");
                onvifEnable_ = Decimal(text);
            }
        } else if (Is(child, "Class")) {
            pugi::xml_node types;
            xml.GetChildNode(types, child, L"ModelTypeList");
            for (pugi::xml_node item = types.first_child(); item; item = item.next_sibling()) {
                if (item.type() != pugi::node_element) continue;
                auto type = std::make_shared<ModelType>();
                xml.GetAttribute(type->id, item, L"id");
                xml.GetChildText(type->name, item, L"Name");
                xml.GetChildText(type->friendlyName, item, L"FriendlyName");
                std::wstring id = type->id;
                modelTypes_.try_emplace(id, std::move(type));  // the first of an id wins
            }
        } else if (Is(child, "Cameras")) {
            for (pugi::xml_node item = child.first_child(); item; item = item.next_sibling()) {
                if (item.type() != pugi::node_element || !Is(item, "Camera")) continue;
                auto camera = std::make_unique<Camera>();
                xml.GetAttribute(text, item, L"id");
                camera->id = Decimal(text);
                xml.GetChildText(camera->modelTypeId, item, L"ModelType");
                pugi::xml_node model;
                xml.GetChildNode(model, item, L"Model");
                if (model) xml.GetAttribute(camera->model, model, L"name");
                // Only model types read so far count: a Class after Cameras leaves these without one.
                auto type = modelTypes_.find(camera->modelTypeId);
                // Shared, not copied: a type is kept once however many cameras name it.
                if (type != modelTypes_.end()) camera->modelType = type->second;
                // Tested before the id map is touched: a refused camera is destroyed at the end of
                // this pass, and a pointer to it in camerasById_ would dangle. Cameras without a
                // Model element share the empty name, so just the first of them is kept.
                if (camerasByModel_.count(camera->model)) continue;  // the first camera of a model wins
                // A repeated id keeps its first camera here, while the later one is still found by
                // its model.
                camerasById_.try_emplace(camera->id, camera.get());
                std::wstring key = camera->model;
                camerasByModel_.emplace(std::move(key), std::move(camera));
            }
        }
    }
    path_ = path;
    loaded_ = true;
    return true;
}

std::wstring DiscoveryModelList::GetModelTypeName(const std::wstring& model) const {
    auto it = camerasByModel_.find(model);
    // A listed camera whose type was not resolved gives the same empty answer as an unlisted
    // model.
    if (it == camerasByModel_.end() || !it->second->modelType) return std::wstring();
    return it->second->modelType->name;
}

void DiscoveryModelList::Clear() {
    // The id map goes first because it holds bare pointers to cameras that camerasByModel_ owns.
    camerasById_.clear();
    camerasByModel_.clear();
    modelTypes_.clear();
    loaded_ = false;
}

void LoadModelList(DiscoveryModelList& list, const std::string& sharedDataFolder,
                   const std::string& programFolder) {
    if (!sharedDataFolder.empty()) {
        list.Load(common::Utf8ToWide((sharedDataFolder + "/BVSorvanta/Shared/ModelList.xml").c_str()));
    }
    // Loaded() decides rather than the result of Load, so a list that was loaded before the call
    // also stays as it is.
    if (!list.Loaded() && !programFolder.empty()) {
        list.Load(common::Utf8ToWide((programFolder + "/ModelList.xml").c_str()));
    }
}

std::string SharedDataFolder() {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && data[0] == '/') return data;
    const char* home = std::getenv("HOME");
    if (home && home[0]) return std::string(home) + "/.local/share";
    return std::string();
}

std::string ProgramFolder() {
    char path[4096];
    // readlink writes no closing zero, so the string is built from the returned count.
    // "/opt/app/tool" gives "/opt/app"; a program directly under "/" gives an empty folder, which
    // LoadModelList skips.
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return std::string();
    std::string text(path, static_cast<size_t>(n));
    size_t slash = text.rfind('/');
    return slash == std::string::npos ? std::string() : text.substr(0, slash);
}

}  // namespace scoutline
