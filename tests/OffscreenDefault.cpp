// Test programs draw offscreen unless told otherwise, also when CTest runs them to list their
// cases, so no display is needed anywhere.
#include <cstdlib>

namespace {

const bool kOffscreen = [] {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    return true;
}();

} // namespace
