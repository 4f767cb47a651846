#pragma once
// Functions of a library opened at run time (dlopen), bound by name into typed slots: the libraries the
// player needs only for some files or some features are not mapped before the first frame.

#include <dlfcn.h>

namespace platform {

// Sets slot to the function name of lib (a dlopen handle, or RTLD_DEFAULT); whether it is there.
template <typename F>
bool bindSymbol(void* lib, const char* name, F& slot) {
    slot = reinterpret_cast<F>(dlsym(lib, name));
    return slot != nullptr;
}

}  // namespace platform
