// Runs sigilcraft-cli as a user would: a fresh folder per test, the exit
// status, and what the program wrote to stdout and stderr.
#pragma once
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TestData.h"

class CliTest : public testing::Test {
protected:
    void SetUp() override {
        cli_ = BinDir() + "/sigilcraft-cli";
        if (!std::filesystem::exists(cli_)) GTEST_SKIP() << "sigilcraft-cli is not built";
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        std::string suite = info->test_suite_name();  // "Rows/Suite" for parameterised tests
        std::replace(suite.begin(), suite.end(), '/', '_');
        dir_ = std::filesystem::temp_directory_path() / ("sigil_cli_" + suite + "_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }

    // Exit status; stdout in out_, stderr in err_. env: "NAME=value ..." set for the run.
    int Run(const std::string& args, const std::string& env = {}) {
        std::string o = Path(".stdout"), e = Path(".stderr");
        std::string cmd = "QT_QPA_PLATFORM=offscreen " + env + " '" + cli_ + "' " + args + " >'" + o + "' 2>'" + e + "'";
        int status = std::system(cmd.c_str());
        out_ = ReadText(o);
        err_ = ReadText(e);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    static std::string ReadText(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static std::vector<std::uint8_t> ReadBytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
    }

    std::string cli_, out_, err_;
    std::filesystem::path dir_;
};
