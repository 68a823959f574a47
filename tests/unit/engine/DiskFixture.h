#pragma once
// Shared set-up for the tests of the stores written through eng::saveFileAtomically: a folder of the
// test's own under the temporary folder (named for the test and removed afterwards), the log lines
// kept, and the disk's injected faults put back after each test.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/io/AtomicFile.h"

class DiskTest : public ::testing::Test {
protected:
    explicit DiskTest(std::string prefix) : prefix_(std::move(prefix)) {}
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              (prefix_ + "-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        eng::setLogSink([this](const std::string& line) { logs.push_back(line); });
    }
    void TearDown() override {
        eng::setSaveFaultForTesting(nullptr);
        eng::setLogSink(nullptr);
        std::filesystem::remove_all(dir);
    }
    static std::string readAll(const std::filesystem::path& p) {
        std::ifstream f(p, std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    }
    std::filesystem::path dir;
    std::vector<std::string> logs;

private:
    std::string prefix_;
};
