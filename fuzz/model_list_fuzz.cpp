// ModelList.xml as the model database reads it.

#include <cstddef>
#include <cstdint>
#include <string>

#include "app/devices/model_list_db.h"

// Loads the input as the model list, up to its first zero byte; only after a load that returns 1
// must a found entry carry the name asked for.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    devices::ModelListDB db;
    if (db.LoadText(text.c_str()) == 1) {
        db.GetModelType(L"VX-100");
        if (const devices::CameraEntry* c = db.FindCamera(L"VX-100")) {
            if (c->modelName != L"VX-100") __builtin_trap();
        }
    }
    db.Clear();
    return 0;
}
