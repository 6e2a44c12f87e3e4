// The end of a bench that serves the engine from a child process: the benchmarks run, then
// the child is stopped and the bench's folder removed. The program ends without running its
// static destructors (the engine's and Qt's would race the stopped child).
#pragma once

#include <signal.h>
#include <sys/wait.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

[[noreturn]] inline void RunThenStopChild(int& argc, char** argv, pid_t child, const std::filesystem::path& folder) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    std::_Exit(0);
}
