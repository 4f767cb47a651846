// The CP932 codec for every test, as the program's composition root installs it.

#include "backends/adapters.h"

namespace {

const bool codecInstalled = (platform::installCp932Codec(platform::iconvCp932()), true);

}  // namespace
