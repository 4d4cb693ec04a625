#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The program's numbered resources. res/ compiles them into the program with the Qt resource
// system as ":/res/<kind>/<number>.<ext>" (res/README.md lists the kinds); these calls find them.
namespace plat
{

enum class ResourceKind { Bitmap, Sound, Icon, Png };

// The resource's bytes; empty when the program has no such resource.
std::vector<std::uint8_t> ReadResource(ResourceKind kind, int id);
// The Qt path of a resource (":/res/bitmap/267.bmp"), "" when there is none.
std::string ResourcePath(ResourceKind kind, int id);

// Files larger than this are refused by every loader of this layer.
inline constexpr std::size_t kMaxFileBytes = 64u << 20;

// A whole file (a Qt path or a plain one); empty when it is missing, unreadable or too large.
std::vector<std::uint8_t> ReadFileBytes(std::string_view path);

} // namespace plat
