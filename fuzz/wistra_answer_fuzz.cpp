// A Wistra device's answer to a setup write as the plug-in judges it: the
// body as UTF-8 text, its pairs, and whether "res" is the text "s".

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/text/text.h"
#include "plugin/framework/setup_interface.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::wstring text =
        platform::text::DecodeUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
    const setup::SetupReply reply(text.c_str());
    // Accepted only when the key is there with that very text.
    if (reply.Text("res") == u"s" && !reply.Has("res")) __builtin_trap();
    reply.Int("res");
    return 0;
}
