#include "framework/WebAddress.h"

#include "framework/LinkPolicy.h"

namespace fw
{

// The same rule as the one that decides which links the application opens.
bool IsWebAddress(std::string_view url)
{
    return OpenableHost(url).has_value();
}

} // namespace fw
