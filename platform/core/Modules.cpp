#include "platform/core/Modules.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <filesystem>

namespace orbel {

namespace plat {

namespace {

bool FileExists(const std::filesystem::path& path) {
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

std::string FindModule(std::string_view fileName) {
    if (fileName.empty()) return {};
    // For code in the program itself dladdr gives what argv[0] said, so the program is taken
    // from /proc instead.
    Dl_info self{};
    const bool inLibrary = dladdr(reinterpret_cast<void*>(&FindModule), &self) != 0 && self.dli_fname &&
                           std::string_view(self.dli_fname).find(".so") != std::string_view::npos;
    std::error_code error;
    const std::filesystem::path file = inLibrary ? std::filesystem::canonical(self.dli_fname, error)
                                                 : std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    const std::filesystem::path dir = file.parent_path();
    const std::filesystem::path name(fileName);
    for (const std::filesystem::path& candidate :
         {dir / "orbel" / name, dir / name, dir / ORBEL_MODULE_RELDIR / name, dir / ".." / "lib" / "orbel" / name,
          dir / ".." / ".." / "lib" / "orbel" / name})
        if (FileExists(candidate)) {
            // Named without "..": the path a module is known by (its text libraries' record) is a plain one.
            const std::filesystem::path found = std::filesystem::canonical(candidate, error);
            return error ? std::string() : found.string();
        }
    return {};
}

void* ModuleSymbol(const std::string& path, const char* symbol, std::string* why) {
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        if (why) *why = dlerror();
        return nullptr;
    }
    void* entry = dlsym(module, symbol);
    if (!entry) {
        if (why) *why = path + " is not the module expected (it has no " + symbol + ")";
        dlclose(module);
    }
    return entry;
}

}  // namespace plat

}  // namespace orbel
