#pragma once
// The program-wide objects (the window system, the text engine, caches) in one defined order of
// birth and death.
//
// Each is made on first use and adopted here; they are freed together when the program ends,
// the newest first. The application is made before any of them and holds the forms, but this
// holder is made before the application, so the forms are freed while everything they use (text,
// fonts, the window system) still exists. An object that makes another while it is being made
// is adopted after it and so freed before it.
#include <memory>
#include <vector>

namespace orbel {

namespace plat {

class ProgramObjects {
public:
    // The holder; the first call makes it.
    static ProgramObjects& Instance();

    ProgramObjects() = default;
    ProgramObjects(const ProgramObjects&) = delete;
    ProgramObjects& operator=(const ProgramObjects&) = delete;
    ~ProgramObjects();

    // Keeps the object until the program ends and returns it.
    template <class T>
    T& Adopt(std::unique_ptr<T> object) {
        T& kept = *object;
        FObjects.push_back(Owned(object.release(), [](void* p) { delete static_cast<T*>(p); }));
        return kept;
    }

private:
    using Owned = std::unique_ptr<void, void (*)(void*)>;
    std::vector<Owned> FObjects;
};

// The program-wide object of type T, made with its default constructor on first use.
template <class T>
T& ProgramObject() {
    static T& object = ProgramObjects::Instance().Adopt(std::make_unique<T>());
    return object;
}

}  // namespace plat

}  // namespace orbel
