// TutoManager makes the three tutorials by name and nothing else.
#include "app/tuto/DragLevelTuto.h"
#include "app/tuto/PrecisionLevelTuto.h"
#include "app/tuto/QuizzLevelTuto.h"
#include "app/tuto/TutoManager.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Whether the manager answers the name with a T that takes no touches. The cast of a null pointer
// gives null, so a refused name returns false before touchable() is reached.
template <class T>
bool makes(app::TutoManager& manager, const std::string& name) {
    auto tuto = manager.createTuto(name);
    const bool ok = dynamic_cast<T*>(tuto.get()) != nullptr && !tuto->touchable();
    if (tuto) tuto->dispose();
    return ok;
}

TEST(TutoManagerTest, MakesEachTutorialByItsNameAndNoOther) {
    app::TutoManager manager;
    EXPECT_TRUE(makes<app::DragLevelTuto>(manager, "DragLevelTuto"));
    EXPECT_TRUE(makes<app::QuizzLevelTuto>(manager, "QuizzLevelTuto"));
    EXPECT_TRUE(makes<app::PrecisionLevelTuto>(manager, "PrecisionLevelTuto"));
    // A known name in the wrong case and one cut short are refused too: the match is exact and
    // whole.
    for (const char* name : {"", "ProbeLevelTuto", "MiniGameBaseball", "dragleveltuto", "DragLevel"})
        EXPECT_EQ(manager.createTuto(name), nullptr) << name;
}

}  // namespace
