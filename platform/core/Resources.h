#pragma once
// Named resources compiled into the program (cmake: orbel_add_resources). Names match without
// regard to case, as the platform's resource lookup does.
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/core/Export.h"

ORBEL_API_BEGIN
namespace orbel {

namespace plat {

using ResourceData = std::span<const unsigned char>;

// Registers one resource at static initialisation; generated code defines these.
struct ResourceRegistration {
    ResourceRegistration(std::string_view name, ResourceData data);
};

// The resource of that name, or an empty span when the program has none.
ResourceData FindResource(std::string_view name);

}  // namespace plat

}  // namespace orbel
ORBEL_API_END
