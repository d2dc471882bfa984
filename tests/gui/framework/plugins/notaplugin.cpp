// A shared library that is no Qt plugin; loading it marks the environment.
#include <cstdlib>


namespace {
const bool loaded = ::setenv("SERIVO_NOT_A_PLUGIN_LOADED", "1", 1) == 0;
}

extern "C" int serivoNotAPlugin() { return loaded ? 1 : 0; }
