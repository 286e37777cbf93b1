/*
 * Checks that class names come out without namespace or template arguments, and that a registry
 * creates objects by such a name and throws for an unknown one.
 */
#include "framework/utils/ClassRegistry.h"
#include "framework/utils/getClassName.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace demo {
// The virtual destructor makes the type polymorphic, so a base reference can reveal the derived
// class.
struct ALevel {
    virtual ~ALevel() = default;
};
struct DragLevel : ALevel {};
template <class T>
struct Boxed {};
}  // namespace demo

namespace {

TEST(NamesTest, ClassNamesLoseTheirPackageAndFollowTheDynamicType) {
    demo::DragLevel drag;
    const demo::ALevel& base = drag;
    EXPECT_EQ(framework::getClassName(base), "DragLevel");
    EXPECT_EQ(framework::getClassName(demo::Boxed<int>{}), "Boxed");
    EXPECT_EQ(framework::getClassName(42), "int");
}

TEST(NamesTest, TheRegistryBuildsClassesByName) {
    using Registry = framework::ClassRegistry<demo::ALevel>;
    Registry::add<demo::DragLevel>("DragLevel");
    ASSERT_TRUE(Registry::has("DragLevel"));
    EXPECT_EQ(framework::getClassName(*Registry::create("DragLevel")), "DragLevel");
    EXPECT_FALSE(Registry::has("QuizzLevel"));
    EXPECT_THROW(Registry::create("QuizzLevel"), std::logic_error);
}

}  // namespace
