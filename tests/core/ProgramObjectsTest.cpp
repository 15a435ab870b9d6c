// Program-wide objects are freed newest first, so one made while another was being made (and
// used by it) outlives it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/ProgramObjects.h"

namespace {

using orbel::plat::ProgramObjects;

struct Logged {
    Logged(std::vector<std::string>& freed, std::string what) : log(freed), name(std::move(what)) {}
    ~Logged() { log.push_back(name); }
    std::vector<std::string>& log;
    std::string name;
};

TEST(ProgramObjects, AreFreedNewestFirstWhenTheHolderGoes) {
    std::vector<std::string> freed;
    {
        ProgramObjects objects;
        // The engine makes its cache while it is being made: the cache is adopted first.
        struct Engine : Logged {
            Engine(std::vector<std::string>& freed, ProgramObjects& objects)
                : Logged(freed, "engine"), cache(objects.Adopt(std::make_unique<Logged>(freed, "cache"))) {}
            Logged& cache;
        };
        Engine& engine = objects.Adopt(std::make_unique<Engine>(freed, objects));
        objects.Adopt(std::make_unique<Logged>(freed, "window system"));
        EXPECT_EQ(engine.cache.name, "cache");
        EXPECT_TRUE(freed.empty());
    }
    EXPECT_EQ(freed, (std::vector<std::string>{"window system", "engine", "cache"}));
}

}  // namespace
