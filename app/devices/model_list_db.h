#pragma once
// ModelList.xml: the maker's model names with their model-type key, camera
// data and stream tables.

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace pugi {
class xml_node;
}

namespace devices {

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
    ModelTypeEntry modelType;
    std::map<std::wstring, std::wstring> variants;
};

class ModelListDB {
public:
    ModelListDB() = default;
    ~ModelListDB() { Clear(); }
    ModelListDB(const ModelListDB&) = delete;
    ModelListDB& operator=(const ModelListDB&) = delete;

    // 1 when loaded (also when it was already), 0 when the file fails to load.
    int Load();
    // Where Load looks: "ModelList.xml" in the working directory unless set.
    void SetPath(const std::wstring& path) { path_ = path; }
    // Reads a document given as text (the fuzz target's entry).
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
    void ReadRoot(const pugi::xml_node& root);
    void ReadClass(const pugi::xml_node& node);
    void ReadCameras(const pugi::xml_node& node);

    std::map<std::wstring, std::unique_ptr<ModelTypeEntry>> modelTypes_;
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
