#include "platform/sys/process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>

extern char** environ;

namespace platform::sys {

namespace {

// Spawns args[0]; `detach` gives it a session of its own and an empty signal mask.
int spawnProgram(const std::vector<std::string>& args, char* const* envp, bool detach, std::int64_t& pid) {
    pid = 0;
    if (args.empty() || args[0].empty()) return EINVAL;
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    if (::access(args[0].c_str(), X_OK) != 0) return errno ? errno : ENOENT;
    posix_spawnattr_t attr;
    if (const int rc = ::posix_spawnattr_init(&attr); rc != 0) return rc;
    if (detach) {
        sigset_t none;
        sigemptyset(&none);
        ::posix_spawnattr_setsigmask(&attr, &none);
        ::posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK);
    }
    pid_t child = 0;
    const int rc = ::posix_spawn(&child, args[0].c_str(), nullptr, &attr, argv.data(), envp);
    ::posix_spawnattr_destroy(&attr);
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

}  // namespace

int startProgram(const std::vector<std::string>& args, std::int64_t& pid) {
    return spawnProgram(args, environ, false, pid);
}

int startProgramDetached(const std::vector<std::string>& args, int windowState, std::int64_t& pid) {
    const std::string prefix = std::string(kWindowStateVariable) + "=";
    std::vector<std::string> entries;
    for (char** e = environ; e && *e; ++e)
        if (std::strncmp(*e, prefix.c_str(), prefix.size()) != 0) entries.emplace_back(*e);
    entries.push_back(prefix + std::to_string(windowState));
    std::vector<char*> envp;
    envp.reserve(entries.size() + 1);
    for (std::string& e : entries) envp.push_back(e.data());
    envp.push_back(nullptr);
    return spawnProgram(args, envp.data(), true, pid);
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
