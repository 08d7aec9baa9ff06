// One QApplication for every window test of a test program.
#include <QApplication>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Registered as a global environment, so SetUp runs once before the first test and TearDown after
// the last, and all window tests share one QApplication on the offscreen platform, which needs no
// display.
class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // Static, since QApplication keeps argc and argv by reference for its whole life.
        static int argc = 1;
        static char name[] = "zelny4-test";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override { app_.reset(); }

private:
    std::unique_ptr<QApplication> app_;
};

[[maybe_unused]] const auto* const environment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

} // namespace
