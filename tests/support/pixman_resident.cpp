// Keeps pixman loaded for the whole test process. Plug-ins load it through
// FFmpeg's SVG decoder (librsvg, cairo) and unload it again with themselves;
// pixman keeps the implementations it picks at start behind a static pointer
// and never frees them, so once it is unloaded LeakSanitizer finds them
// unreachable and, the library being gone, cannot name it for a suppression
// (tests/lsan.supp). Loaded here once, pixman stays and its memory stays
// reachable. Compiled into every test program (corvexa_test_folder).

#include <dlfcn.h>

namespace testsupport {
namespace {

[[maybe_unused]] void* const kPixmanKeptLoaded = dlopen("libpixman-1.so.0", RTLD_NOW | RTLD_NODELETE);

}  // namespace
}  // namespace testsupport
