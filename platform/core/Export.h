#pragma once
// What the shared library exports. Every source is compiled with hidden visibility; a public
// header wraps its declarations in ORBEL_API_BEGIN ... ORBEL_API_END, so that exactly the classes,
// functions and variables the installed headers declare are exported (with their virtual tables
// and type information, which exceptions and derived classes in a program need), and nothing
// that only the library's own sources declare.
#if defined(__GNUC__) || defined(__clang__)
#define ORBEL_API_BEGIN _Pragma("GCC visibility push(default)")
#define ORBEL_API_END _Pragma("GCC visibility pop")
#else
#define ORBEL_API_BEGIN
#define ORBEL_API_END
#endif
