// LeakSanitizer stops every thread to scan memory when the process ends. Mesa's llvmpipe keeps its
// threads alive until then, and they sometimes crash the sanitizer's tracer (signal 11), failing a
// test that passed. A test process that drew through Mesa (its DRI driver is loaded) skips that
// exit check; every other test process keeps it.

#include <link.h>

#include <cstring>

namespace {

int FindDriDriver(dl_phdr_info* info, size_t, void*) {
    return info->dlpi_name && std::strstr(info->dlpi_name, "_dri.so") ? 1 : 0;
}

}  // namespace

extern "C" int __lsan_is_turned_off() { return dl_iterate_phdr(FindDriDriver, nullptr); }
