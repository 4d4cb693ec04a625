// The deployment settings file's text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/core/DeploymentSettings.h"

// Hands the raw input to the settings parser as a length-bounded view with no terminating NUL, and
// ignores what it yields.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    plat::DeploymentSettings settings;
    plat::ParseDeploymentSettings(std::string_view(reinterpret_cast<const char*>(data), size),
                                  settings);
    return 0;
}
