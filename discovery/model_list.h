#pragma once
// The discovery library's own reader of ModelList.xml: which model type a
// reported model name belongs to.

#include <cstddef>
#include <map>
#include <memory>
#include <string>

namespace scoutline {

// The largest model list this reader takes: a larger file is refused as one that does not load. What it
// keeps grows with the file (a model type is kept once, shared by the cameras that name it).
inline constexpr size_t kMaxModelListBytes = 4u << 20;

class DiscoveryModelList {
public:
    DiscoveryModelList() = default;
    ~DiscoveryModelList() { Clear(); }
    DiscoveryModelList(const DiscoveryModelList&) = delete;
    DiscoveryModelList& operator=(const DiscoveryModelList&) = delete;

    // True at once when loaded already; false (nothing changed) when the file
    // is missing, not well-formed, larger than kMaxModelListBytes or more than the memory holds.
    bool Load(const std::wstring& path);
    // The model-type name of the camera with exactly this model name; empty when unknown.
    std::wstring GetModelTypeName(const std::wstring& model) const;
    void Clear();

    bool Loaded() const { return loaded_; }
    const std::wstring& Path() const { return path_; }
    const std::wstring& CustomerName() const { return customerName_; }
    int OnvifEnable() const { return onvifEnable_; }

private:
    bool Read(const std::wstring& path);

    struct ModelType {
        std::wstring id;
        std::wstring name;
        std::wstring friendlyName;
    };
    struct Camera {
        int id = 0;
        std::wstring modelTypeId;
        std::wstring model;
        // Shared with the other cameras of the type; null when the type was not listed before it.
        std::shared_ptr<const ModelType> modelType;
    };

    std::map<std::wstring, std::shared_ptr<const ModelType>> modelTypes_;
    std::map<std::wstring, std::unique_ptr<Camera>> camerasByModel_;
    std::map<int, Camera*> camerasById_;
    bool loaded_ = false;
    int onvifEnable_ = 0;
    std::wstring customerName_;
    std::wstring path_;
};

// The places tried in order: <data folder>/BVSorvanta/Shared/ModelList.xml,
// then ModelList.xml beside the program. An empty folder is skipped.
void LoadModelList(DiscoveryModelList& list, const std::string& sharedDataFolder,
                   const std::string& programFolder);
// $XDG_DATA_HOME, else ~/.local/share; empty when neither is known.
std::string SharedDataFolder();
// The folder of the process's executable (not of this library).
std::string ProgramFolder();

}  // namespace scoutline
