// A plug-in module with its own copy of the core library, loaded into a process that holds
// the engine: the platform services are one per process, the core library's process-wide
// state is one per component.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "orbel/BASEKITS.h"
#include "platform/sys/library.h"
#include "platform/sys/sys.h"
#include "platform/testing/testing.h"
#include "platform/ui/prompter.h"

using platform::sys::NativeLibrary;
using platform::testing::scriptedPrompter;
namespace ui = platform::ui;

namespace {

class ComponentState : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(module_.open(CORE_VIEW_TEST_MODULE)) << module_.error();
        previousSink_ = platform::sys::setDebugSink([this](std::string_view text) { traced_ += text; });
    }
    void TearDown() override {
        platform::sys::setDebugSink(std::move(previousSink_));
        TraceEnabled = 1;
    }

    template <class Function>
    Function entry(const char* name) {
        auto f = module_.function<Function>(name);
        EXPECT_NE(f, nullptr) << module_.error();
        return f;
    }

    NativeLibrary module_;
    platform::sys::DebugSink previousSink_;
    std::string traced_;
};

}  // namespace

TEST_F(ComponentState, ThePromptersAreOnePerProcess) {
    // The box the module shows reaches the prompter this test installed.
    scriptedPrompter().expect(ui::IDCANCEL, "from the module");
    EXPECT_EQ(entry<int (*)(const char*)>("module_message_box")("asked from the module"), ui::IDCANCEL);
    ASSERT_EQ(scriptedPrompter().boxes().size(), 1u);
    EXPECT_EQ(scriptedPrompter().boxes()[0].caption, "Module");
}

TEST_F(ComponentState, TheCoreLibrarysSwitchesAreOnePerComponent) {
    auto setTrace = entry<void (*)(int)>("module_set_trace");
    auto traceEnabled = entry<int (*)()>("module_trace_enabled");
    auto trace = entry<void (*)(const char*)>("module_trace");

    // Trace off in the engine's copy leaves the module's on; both write to the one sink.
    TraceEnabled = 0;
    EXPECT_EQ(traceEnabled(), 1);
    DebugTrace("engine ");
    trace("module ");
    EXPECT_EQ(traced_, "module ");

    setTrace(0);
    TraceEnabled = 1;
    DebugTrace("engine");
    trace("module");
    EXPECT_EQ(traced_, "module engine");
    EXPECT_EQ(TraceEnabled, 1);
    EXPECT_EQ(traceEnabled(), 0);
}

TEST_F(ComponentState, TheCoreLibrarysBufferPoolsAreOnePerComponent) {
    auto alloc = entry<char* (*)(std::uint32_t)>("module_alloc_char_buffer");
    auto release = entry<void (*)(char*)>("module_free_char_buffer");
    auto poolOf = entry<int (*)(const char*)>("module_char_buffer_pool_of");

    char* theirs = alloc(100);
    char* ours = AllocCharBuffer(100);
    ASSERT_NE(theirs, nullptr);
    ASSERT_NE(ours, nullptr);
    EXPECT_EQ(poolOf(theirs), 1);
    EXPECT_EQ(CharBufferPoolOf(ours), 1);
    // Each copy knows only its own pools.
    EXPECT_EQ(CharBufferPoolOf(theirs), 0);
    EXPECT_EQ(poolOf(ours), 0);
    release(theirs);
    FreeCharBuffer(ours);
}

TEST_F(ComponentState, TheModuleOffersOnlyItsEntryPoints) {
    EXPECT_NE(module_.symbol("module_trace"), nullptr) << module_.error();
    // Its copy of the core library is its own business.
    for (const char* name : {"TraceEnabled", "AllocCharBuffer", "CoreError", "_Z15AllocCharBufferj"})
        EXPECT_EQ(module_.symbol(name), nullptr) << name;
}
