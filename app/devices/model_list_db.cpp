/*
 * Reads the model list XML into lookup tables and answers queries by model name. Load and LoadText
 * differ only in where the XML comes from; both go through Read, which walks the root's sections
 * in document order. Model types go into a shared table first, and each camera then links to the
 * type it names, so the Class section must stand before Cameras for the links to be made. The
 * string and node helpers return empty values for whatever is absent, which lets the readers chain
 * them without checks. Once a list is loaded, further loads do nothing until Clear.
 */
#include "app/devices/model_list_db.h"

#include <pugixml.hpp>

#include <cstring>
#include <cwctype>
#include <new>

#include "common/text.h"
#include "common/xml.h"

namespace devices {

namespace {

// Drops a namespace prefix, so "x:Camera" and "Camera" match the same name.
const char* BaseName(const char* name) {
    const char* colon = std::strrchr(name, ':');
    return colon ? colon + 1 : name;
}

bool Named(const pugi::xml_node& node, const char* name) {
    return node.type() == pugi::node_element && std::strcmp(BaseName(node.name()), name) == 0;
}

pugi::xml_node FirstChild(const pugi::xml_node& parent, const char* name) {
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling())
        if (Named(c, name)) return c;
    return {};
}

std::wstring Attr(const pugi::xml_node& node, const char* name) {
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
        if (std::strcmp(BaseName(a.name()), name) == 0) return common::Utf8ToWide(a.value());
    return {};
}

// Reads the leading digits only: "12a" gives 12, while "", "x" and "-3" give 0. The value is
// capped after each digit, so a long run of digits stops at 0x7FFFFFFF and the next multiplication
// cannot overflow.
int Number(const std::wstring& text) {
    long long value = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9') break;
        value = value * 10 + (c - L'0');
        if (value > 0x7FFFFFFF) value = 0x7FFFFFFF;
    }
    return static_cast<int>(value);
}

// Joins the node's own text and CDATA pieces; text inside child elements is left out. A null node
// gives an empty string.
std::wstring Text(const pugi::xml_node& node) {
    if (!node) return {};
    std::string text;
    for (pugi::xml_node n = node.first_child(); n; n = n.next_sibling()) {
        if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) text += n.value();
    }
    std::wstring wide = common::Utf8ToWide(text.c_str());
    size_t b = 0, e = wide.size();
    while (b < e && std::iswspace(wide[b]))
        ++b;
    while (e > b && std::iswspace(wide[e - 1]))
        --e;
    // Trimmed in place: a long text is not copied again.
    wide.erase(e);
    // The tail has to go before the head, since erasing the head would shift the position e.
    wide.erase(0, b);
    return wide;
}

std::wstring ChildText(const pugi::xml_node& parent, const char* name) {
    return Text(FirstChild(parent, name));
}

size_t ElementChildren(const pugi::xml_node& parent) {
    size_t count = 0;
    for (pugi::xml_node n = parent.first_child(); n; n = n.next_sibling())
        count += n.type() == pugi::node_element ? 1 : 0;
    return count;
}

// Sized before they are filled: a table of many small streams costs its entries, not twice as many.
std::vector<ChannelStreams> ReadStreams(const pugi::xml_node& stream) {
    std::vector<ChannelStreams> table;
    table.reserve(ElementChildren(stream));
    for (pugi::xml_node ch = stream.first_child(); ch; ch = ch.next_sibling()) {
        // The element's name does not matter, only that it is an element; ElementChildren counts
        // by the same test, so the reserved size fits exactly.
        if (ch.type() != pugi::node_element) continue;
        ChannelStreams channel;
        channel.channel = Number(Attr(ch, "ch"));
        channel.streams.reserve(ElementChildren(ch));
        for (pugi::xml_node st = ch.first_child(); st; st = st.next_sibling()) {
            if (st.type() != pugi::node_element) continue;
            StreamEntry e;
            e.number = Number(Attr(st, "st"));
            e.type = Attr(st, "type");
            e.codec = Attr(st, "codec");
            e.name = Attr(st, "name");
            e.text = Text(st);
            channel.streams.push_back(std::move(e));
        }
        table.push_back(std::move(channel));
    }
    return table;
}

}  // namespace

const std::wstring& CameraEntry::ModelTypeKey() const {
    // A static empty value, because the function returns a reference that must outlive the call.
    static const std::wstring none;
    return modelType ? modelType->key : none;
}

const std::vector<ChannelStreams>& CameraEntry::Streams() const {
    static const std::vector<ChannelStreams> none;
    // The test is whether a table is present, not whether it has entries: a camera with an empty
    // Stream element has no streams, even if its model type has some.
    if (ownStreams) return *ownStreams;
    return modelType ? modelType->streams : none;
}

int ModelListDB::Load() {
    // A path set after a successful load has no effect until Clear is called.
    if (loaded_) return 1;
    return Read([this](common::CXML& xml) { return xml.LoadFile(path_, kMaxModelListBytes); });
}

int ModelListDB::LoadText(const char* utf8) {
    if (loaded_) return 1;
    if (!utf8 || std::strlen(utf8) > kMaxModelListBytes) return 0;
    return Read([utf8](common::CXML& xml) { return xml.LoadXml(utf8); });
}

int ModelListDB::Read(const std::function<bool(common::CXML&)>& load) {
    try {
        common::CXML xml;
        // A failed load returns before the tables are touched.
        if (!load(xml)) return 0;
        ReadRoot(xml.GetRootElement());
    } catch (const std::bad_alloc&) {
        // A list the memory cannot hold leaves the database empty; its owner carries on without it.
        Clear();
        // Clear does not reset these two, so values from a half-read list are removed here.
        customer_.clear();
        onvif_ = 0;
        return 0;
    }
    fileName_ = L"ModelList.xml";
    loaded_ = true;
    return 1;
}

void ModelListDB::ReadRoot(const pugi::xml_node& root) {
    for (pugi::xml_node child = root.first_child(); child; child = child.next_sibling()) {
        if (Named(child, "Customer")) {
            customer_ = ChildText(child, "Name");
        } else if (Named(child, "Device")) {
            // A missing Onvif element or enable attribute passes through as an empty text and ends
            // as 0.
            onvif_ = Number(Attr(FirstChild(child, "Onvif"), "enable"));
        } else if (Named(child, "Class")) {
            ReadClass(child);
        } else if (Named(child, "Cameras")) {
            ReadCameras(child);
        }
    }
}

void ModelListDB::ReadClass(const pugi::xml_node& node) {
    // Without a ModelTypeList, FirstChild returns a null node, whose first_child is null too, so
    // the loop does not run.
    for (pugi::xml_node t = FirstChild(node, "ModelTypeList").first_child(); t; t = t.next_sibling()) {
        if (t.type() != pugi::node_element) continue;
        auto entry = std::make_shared<ModelTypeEntry>();
        entry->id = Attr(t, "id");
        entry->key = ChildText(t, "Name");
        entry->friendlyName = ChildText(t, "FriendlyName");
        entry->ptzVersion = Number(Attr(FirstChild(t, "PTZ"), "ver"));
        if (pugi::xml_node s = FirstChild(t, "Stream")) entry->streams = ReadStreams(s);
        std::wstring id = entry->id;
        // The first type with a given id stays; later ones with the same id are dropped.
        modelTypes_.try_emplace(id, std::move(entry));
    }
    for (pugi::xml_node c = FirstChild(node, "CameraTypeList").first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element) continue;
        std::wstring id = Attr(c, "id");
        cameraTypes_.try_emplace(id, id);
    }
}

void ModelListDB::ReadCameras(const pugi::xml_node& node) {
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        if (!Named(c, "Camera")) continue;
        auto camera = std::make_unique<CameraEntry>();
        camera->id = Number(Attr(c, "id"));
        camera->modelTypeId = ChildText(c, "ModelType");
        camera->cameraType = ChildText(c, "CameraType");
        // The name must match as spelt here. It differs from the "FriendlyName" read for model
        // types, and a Camera child with that spelling is not picked up.
        camera->friendlyName = ChildText(c, "FrendlyName");
        pugi::xml_node model = FirstChild(c, "Model");
        // A camera without a Model element gets an empty name, and the check below then keeps only
        // the first such camera.
        camera->modelName = Attr(model, "name");
        if (cameras_.count(camera->modelName)) continue;  // the first camera of a model name wins
        for (pugi::xml_node v = model.first_child(); v; v = v.next_sibling())
            if (v.type() == pugi::node_element) camera->variants.emplace(Attr(v, "id"), Attr(v, "name"));
        pugi::xml_node ptz = FirstChild(c, "PTZ");
        camera->ptzVersion = Number(Attr(ptz, "ver"));
        camera->ptzEnable = Number(Attr(ptz, "enable"));
        // Shared, not copied: a type's texts and streams are kept once however many cameras name it.
        auto type = modelTypes_.find(camera->modelTypeId);
        // Only types read so far can be found. Otherwise modelType stays null, the key reads as
        // empty, and the streams come from the camera's own table or not at all.
        if (type != modelTypes_.end()) camera->modelType = type->second;
        if (pugi::xml_node s = FirstChild(c, "Stream")) camera->ownStreams = ReadStreams(s);
        // Taken before the move, which leaves camera null. camerasById_ only points at the object
        // that cameras_ owns; the object stays at this address until Clear. Of several cameras
        // with one id, the first is indexed.
        CameraEntry* raw = camera.get();
        cameras_.emplace(camera->modelName, std::move(camera));
        camerasById_.try_emplace(raw->id, raw);
    }
}

void ModelListDB::Clear() {
    // The index goes first, as it points into the cameras freed next. Pointers handed out by
    // FindCamera end here as well. Resetting loaded_ lets the next Load read again.
    camerasById_.clear();
    cameras_.clear();
    modelTypes_.clear();
    cameraTypes_.clear();
    loaded_ = false;
}

std::wstring ModelListDB::GetModelType(const std::wstring& modelName) const {
    auto it = cameras_.find(modelName);
    // Empty both for an unknown model name and for a camera without a model type.
    return it == cameras_.end() ? std::wstring() : it->second->ModelTypeKey();
}

const CameraEntry* ModelListDB::FindCamera(const std::wstring& modelName) const {
    auto it = cameras_.find(modelName);
    return it == cameras_.end() ? nullptr : it->second.get();
}

}  // namespace devices
