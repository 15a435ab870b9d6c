#pragma once
// The class registry: component classes a form description may name, found by their class name,
// and the component palette, the classes a unit offers grouped by page. Nothing is registered at
// program start: a program (or a unit's Register function) registers what it uses.
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Export.h"
#include "platform/core/Properties.h"

ORBEL_API_BEGIN
namespace orbel {

// Makes the class creatable by name. Registering the same class again does nothing; another
// class of the same name raises EComponentError.
void RegisterClass(const plat::ClassInfo& info);
void RegisterClasses(std::initializer_list<const plat::ClassInfo*> classes);
// The same for classes named as types: RegisterClasses<TMainForm, TOrbel>().
template <class... Classes>
void RegisterClasses() {
    RegisterClasses({&Classes::StaticClassInfo()...});
}
// Forgets the class (and takes it off every palette page); unknown classes are ignored.
void UnregisterClass(const plat::ClassInfo& info);

// The registered class of that exact name (case matters), or none.
const plat::ClassInfo* FindClass(std::string_view name);

// Registers the classes and puts them on the named palette page, after what is already there.
void RegisterComponents(std::string_view page, std::initializer_list<const plat::ClassInfo*> classes);
// The classes on a palette page, in the order they were put there; empty for an unknown page.
std::vector<const plat::ClassInfo*> PaletteComponents(std::string_view page);
// The palette pages, in the order they were first used.
std::vector<std::string> PalettePages();

}  // namespace orbel
ORBEL_API_END
