#include "platform/sys/process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <thread>

extern char** environ;

namespace platform::sys {

int startProgram(const std::vector<std::string>& args, std::int64_t& pid) {
    pid = 0;
    if (args.empty() || args[0].empty()) return EINVAL;
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    if (::access(args[0].c_str(), X_OK) != 0) return errno ? errno : ENOENT;
    pid_t child = 0;
    const int rc = ::posix_spawn(&child, args[0].c_str(), nullptr, nullptr, argv.data(), environ);
    if (rc != 0) return rc;
    pid = child;
    // Reap it when it ends; the caller never waits for it.
    std::thread([child] {
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return 0;
}

bool processAlive(std::int64_t pid) {
    if (pid <= 0) return false;
    if (::kill(static_cast<pid_t>(pid), 0) != 0) return errno == EPERM;
    // A zombie still answers kill; its state in /proc tells.
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%lld/stat", static_cast<long long>(pid));
    if (FILE* f = std::fopen(path, "r")) {
        int id = 0;
        char comm[256] = {}, state = 0;
        const int n = std::fscanf(f, "%d %255s %c", &id, comm, &state);
        std::fclose(f);
        if (n == 3 && state == 'Z') return false;
    }
    return true;
}

}  // namespace platform::sys
