#pragma once
// For code that wants the library's names unqualified (TOrbel, TForm, RGB, SetFocus, ...):
// brings the namespace orbel into the global one. Include it after the headers whose names you
// use, in your own source files only; headers of a library of yours should say orbel:: instead.
namespace orbel {}
using namespace orbel;
