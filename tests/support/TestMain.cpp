// GoogleTest entry point shared by every test binary. A failed check() throws
// std::logic_error so that tests can detect programming errors. Every module
// starts before the first test, as it does before the first world.

#include "core/CoreTypes.h"
#include "world/Engine.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace
{
[[noreturn]] void ThrowOnCheckFailure(const char* Message, const FSourceLocation& Where)
{
    throw std::logic_error(std::string(Message) + " at " + Where.file_name() + ":" + std::to_string(Where.line()));
}
} // namespace

int main(int argc, char** argv)
{
    SetCheckFailureHandler(&ThrowOnCheckFailure);
    ::testing::InitGoogleTest(&argc, argv);
    FEngineLoop::Init();
    const int Result = RUN_ALL_TESTS();
    FEngineLoop::Exit();
    return Result;
}
