// Both plug-in modules are built beside the program and load on their own.

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>

#include "nvr/core/files.h"
#include "platform/text/text.h"

namespace plugin_module_test {

TEST(PluginModules, BothBuildsLoadFromTheProgramsFolder) {
    std::wstring folder;
    ASSERT_EQ(nvr::GetExeFolder(folder), 1);
    for (const char* name : {"Tolvane.so", "Tolvane32CH.so"}) {
        const std::string path = platform::text::EncodeUtf8(folder) + "/" + name;
        void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(module, nullptr) << dlerror();
        // The core's own names stay inside the module.
        EXPECT_EQ(dlsym(module, "_ZN3nvr9UrlEncodeEPKc"), nullptr) << name;
        dlclose(module);
    }
}

}  // namespace plugin_module_test
