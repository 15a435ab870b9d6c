#pragma once
// The form-description writer: the text that FormReader.h reads, made from components.
#include <string>

#include "platform/core/Export.h"

ORBEL_API_BEGIN
namespace orbel {

class TComponent;

// Writes the root and the components it owns, each nested under the object its
// GetParentComponent names (under the root when none), with the values that differ from their
// declared defaults, in publication order. Reading the text back gives the same values.
std::string WriteComponentText(TComponent* root);

}  // namespace orbel
ORBEL_API_END
