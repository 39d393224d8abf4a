#pragma once
// ModelList.xml: the maker's model names with their model-type key, camera
// data and stream tables.

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pugi {
class xml_node;
}
namespace common {
class CXML;
}

namespace devices {

// The largest model list the program takes, a thousand times the one it ships: a larger file is refused
// by the reader, by the update and at the start. What the reader keeps grows with the file (a model type
// is kept once, whatever the number of cameras that name it), so this bounds what a list can cost.
inline constexpr size_t kMaxModelListBytes = 4u << 20;

struct StreamEntry {
    int number = 0;
    std::wstring type, codec, text, name;
};

struct ChannelStreams {
    int channel = 0;
    std::vector<StreamEntry> streams;
};

struct ModelTypeEntry {
    std::wstring id, key, friendlyName;
    std::vector<ChannelStreams> streams;
    int ptzVersion = 0;
};

struct CameraEntry {
    int id = 0;
    std::wstring modelTypeId, cameraType, modelName, friendlyName;
    int ptzEnable = 0, ptzVersion = 0;
    // The model type it names, shared by every camera that names it; null when the type was not
    // listed before the camera.
    std::shared_ptr<const ModelTypeEntry> modelType;
    // Its own stream table, which replaces its model type's; empty when it has no Stream element.
    std::optional<std::vector<ChannelStreams>> ownStreams;
    std::map<std::wstring, std::wstring> variants;

    // Its model type's key; empty without a model type.
    const std::wstring& ModelTypeKey() const;
    // Its own stream table when it has one, else its model type's.
    const std::vector<ChannelStreams>& Streams() const;
};

class ModelListDB {
public:
    ModelListDB() = default;
    ~ModelListDB() { Clear(); }
    ModelListDB(const ModelListDB&) = delete;
    ModelListDB& operator=(const ModelListDB&) = delete;

    // 1 when loaded (also when it was already); 0, empty, when the file fails to load, is larger than
    // kMaxModelListBytes or does not fit in memory.
    int Load();
    // Where Load looks: "ModelList.xml" in the working directory unless set.
    void SetPath(const std::wstring& path) { path_ = path; }
    // Reads a document given as text (the fuzz target's entry), as Load reads a file.
    int LoadText(const char* utf8);
    void Clear();

    std::wstring GetModelType(const std::wstring& modelName) const;
    const CameraEntry* FindCamera(const std::wstring& modelName) const;

    bool IsLoaded() const { return loaded_; }
    int OnvifSwitch() const { return onvif_; }
    const std::wstring& CustomerName() const { return customer_; }
    const std::wstring& FileName() const { return fileName_; }
    size_t CameraCount() const { return cameras_.size(); }
    size_t ModelTypeCount() const { return modelTypes_.size(); }
    size_t CameraTypeCount() const { return cameraTypes_.size(); }

private:
    int Read(const std::function<bool(common::CXML&)>& load);
    void ReadRoot(const pugi::xml_node& root);
    void ReadClass(const pugi::xml_node& node);
    void ReadCameras(const pugi::xml_node& node);

    std::map<std::wstring, std::shared_ptr<const ModelTypeEntry>> modelTypes_;
    std::map<std::wstring, std::wstring> cameraTypes_;
    std::map<std::wstring, std::unique_ptr<CameraEntry>> cameras_;
    std::map<int, CameraEntry*> camerasById_;
    bool loaded_ = false;
    int onvif_ = 0;
    std::wstring customer_;
    std::wstring fileName_;
    std::wstring path_ = L"ModelList.xml";
};

}  // namespace devices
