// After every test the autorelease pool drains, as it would at the end of a frame: what a test made
// with create() and did not keep goes then, so a leak check at exit sees only real leaks.
#include <gtest/gtest.h>

#include "engine/core/Ref.h"

namespace {

class DrainPoolAfterEachTest : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override { eng::AutoreleasePool::getInstance()->clear(); }
};

const bool registered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new DrainPoolAfterEachTest);
    return true;
}();

}  // namespace
