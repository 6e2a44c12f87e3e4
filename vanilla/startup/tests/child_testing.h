// The crash tests' child processes: this test program run again on one test with extra
// environment variables, and the "KEY value" lines the child reports in a file.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace child_testing {

// This program again with the test filter ("Suite.Test", disabled tests allowed) and the
// variables added to the environment, its output and errors dropped; -1 when it could not be
// started.
inline pid_t SpawnChild(const std::string& test, const std::vector<std::string>& variables) {
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=" + test;
    std::string disabled = "--gtest_also_run_disabled_tests";
    char* argv[] = {self.data(), filter.data(), disabled.data(), nullptr};
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) environment.emplace_back(*e);
    environment.insert(environment.end(), variables.begin(), variables.end());
    std::vector<char*> envp;
    for (auto& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int spawned = ::posix_spawn(&child, self.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? child : -1;
}

// The child's exit code; 128 + the signal that ended it.
inline int WaitChild(pid_t child) {
    if (child < 0) return -1;
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The values of the report's lines of the key ("KEY value"; a line of the key alone gives "").
inline std::vector<std::string> ReportLines(const std::string& path, const std::string& key) {
    std::vector<std::string> values;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key + " ", 0) == 0 || line == key)
            values.push_back(line.size() > key.size() ? line.substr(key.size() + 1) : "");
    return values;
}

}  // namespace child_testing
