// How the program reaches its window: without arguments trv340 hands over to trv340-window beside
// it, and the command-line program itself loads no Qt library, so that it runs on a server where
// Qt is not installed.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "program_run.h"

namespace trv {
namespace {

namespace fs = std::filesystem;
using test::ProgramResult;

class WindowModeTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("trv-window-mode-" + std::to_string(getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        // A copy, not a link: the program finds its folder through /proc/self/exe, which names
        // the target of a link.
        fs::copy_file(test::ProgramPath(), folder_ / "trv340");
    }
    void TearDown() override { fs::remove_all(folder_); }

    ProgramResult RunWithoutArguments() {
        return test::RunProgram({{}, (folder_ / "config").string(), "", 0, false}, (folder_ / "trv340").string());
    }

    fs::path folder_;
};

TEST_F(WindowModeTest, WithoutArgumentsTheWindowProgramBesideItTakesOver) {
    const fs::path window = folder_ / "trv340-window";
    std::ofstream(window) << "#!/bin/sh\necho \"window started with $# arguments\"\nexit 3\n";
    fs::permissions(window, fs::perms::owner_all);
    const ProgramResult r = RunWithoutArguments();
    EXPECT_EQ(r.status, 3) << r.errors;
    EXPECT_EQ(r.output, "window started with 0 arguments\n");
}

TEST_F(WindowModeTest, WithoutAWindowProgramOneLineSaysSoAndTheStatusIs1) {
    const ProgramResult r = RunWithoutArguments();
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output, "");
    EXPECT_NE(r.errors.find("the window is not installed"), std::string::npos) << r.errors;
    EXPECT_NE(r.errors.find("trv340 --help"), std::string::npos) << r.errors;
    EXPECT_EQ(std::count(r.errors.begin(), r.errors.end(), '\n'), 1) << r.errors;
}

TEST_F(WindowModeTest, AWindowProgramThatCannotRunIsNamedWithTheReason) {
    std::ofstream(folder_ / "trv340-window") << "not a program\n";  // not executable
    const ProgramResult r = RunWithoutArguments();
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.errors.find("could not be started"), std::string::npos) << r.errors;
}

// The libraries the dynamic loader brings in for a program, as ldd lists them.
std::string LoadedLibraries(const std::string& program) {
    std::string listing;
    const std::unique_ptr<FILE, int (*)(FILE*)> ldd(::popen(("ldd '" + program + "' 2>&1").c_str(), "r"), ::pclose);
    if (!ldd) return listing;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, ldd.get())) listing += buffer;
    return listing;
}

TEST(CommandLineProgram, LoadsNoQtLibrary) {
    for (const std::string& program : {test::ProgramPath(), std::string(TRV340_BINARY_DIR) + "/sim/trv340-sim"}) {
        const std::string libraries = LoadedLibraries(program);
        ASSERT_NE(libraries.find("libc.so"), std::string::npos) << "ldd did not list " << program << ": " << libraries;
        EXPECT_EQ(libraries.find("libQt"), std::string::npos) << program << " loads Qt:\n" << libraries;
    }
}

}  // namespace
}  // namespace trv
