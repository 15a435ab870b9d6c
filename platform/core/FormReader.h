#pragma once
// The form description: a readable text that lists a component, its stored property values and
// the components it holds, one `object Name: TClass ... end` block each:
//
//   object Form1: TForm1
//     Caption = 'TOrbel Example'
//     BorderIcons = [biSystemMenu, biMinimize]
//     object Orbel1: TOrbel
//       NormalColors.Gradient.StoredString = 'V•4•0•16644076•500•15523270•501•14930604•1000•15984337•'
//     end
//   end
//
// Values: integers (decimal with an optional sign, or $hex for a 32-bit pattern), quoted strings
// ('' stands for a quote; #13 adds a character by its code point; parts written next to each
// other or joined by + are concatenated), identifiers (False/True, enumeration names, named
// constants such as clBtnFace, published method names for events) and sets [a, b]. The text
// and its strings are UTF-8. A value `A.B.C = v` reaches C through the objects A and A.B that
// the read side of A and B returns.
//
// A description holds at most 10000 objects and a million values, nested at most 64 deep.
//
// Reading applies each component's values one at a time in stored order, after the component
// has its owner (the root), its name, its root field and its parent. Every component the read
// creates, and the root, get Loaded() once the whole text has been read. Any fault raises
// EReadError naming the line and the property or object, and frees what the read created.
#include <string>
#include <string_view>

#include "platform/core/Export.h"

ORBEL_API_BEGIN
namespace orbel {

class TComponent;
namespace plat {
struct ClassInfo;
}

// Reads the description into an existing root whose class name is the root object's class.
void ReadComponentText(std::string_view text, TComponent* root);
// Reads the description held in the named resource (EResNotFound when the program lacks it).
void ReadComponentRes(std::string_view resourceName, TComponent* root);
// How strictly a description is held to the program reading it. Exact: every class, field and
// method it names must exist. Preview, for tools that show a description without the program it
// belongs to: a root of a class that is not registered is read as rootClass, and an event bound
// to a method the root lacks is left unset.
enum class ReadMode { Exact, Preview };

// Creates the root by its class name through the class registry, owned by `owner`, and reads
// the description into it. On failure the root is freed as well. With a rootClass, a root of
// another class is refused before anything is created. A root class that reads a built-in
// description in its constructor (ReadInheritedComponent) reads none here: the text gives the
// component, not both.
TComponent* CreateComponentFromText(std::string_view text, TComponent* owner,
                                    const plat::ClassInfo* rootClass = nullptr, ReadMode mode = ReadMode::Exact);
// Reads a class's built-in description (the named resource) into root; called from the class's
// constructor. Does nothing while CreateComponentFromText constructs that root.
void ReadInheritedComponent(std::string_view resourceName, TComponent* root);

// Reads the description in the file at `path` as CreateComponentFromText does. The root's class
// and every class the file names must be registered (RegisterClasses). Every fault raises
// EReadError whose message starts with the path, then the line and the property where there
// are: "form.dfm: Line 12: Form1.Orbel1.Captoin: ..." or "form.dfm: cannot read: ...".
// Only a regular file is read (a FIFO, a device or a folder is refused without waiting on it),
// and none larger than 64 MiB.
TComponent* ReadComponentFile(const std::string& path, TComponent* owner, const plat::ClassInfo* rootClass = nullptr,
                              ReadMode mode = ReadMode::Exact);

}  // namespace orbel
ORBEL_API_END
