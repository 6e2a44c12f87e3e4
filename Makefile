# Set-up and build entry points. Every target installs what it needs first.
BUILD      ?= build
ASAN_BUILD ?= build-asan
BENCH_BUILD?= build-bench
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
JOBS       ?= $(shell nproc)
CMAKE_GEN  := -G Ninja
export QT_QPA_PLATFORM ?= offscreen
# Where the tests make their homes (TMPDIR): a memory filesystem where there is one with
# room (2 GB free: containers often give it 64 MB), for the many files they make and remove
# cost a disk filesystem most of the tests' time.
SHM_FREE_KB := $(shell df -Pk /dev/shm 2>/dev/null | awk 'NR==2 {print $$4}')
TEST_TMPDIR ?= $(if $(shell [ "$(SHM_FREE_KB)" -ge 2097152 ] 2>/dev/null && [ -w /dev/shm ] && echo y),/dev/shm,$(or $(TMPDIR),/tmp))

.PHONY: deps configure build test run asan bench fuzz clean

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DORBEL_WERROR=ON -DORBEL_DEBUG_INFO=-g1 -DORBEL_BENCH=OFF >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@cd $(BUILD) && TMPDIR=$(TEST_TMPDIR) ctest --output-on-failure -j $(JOBS)

run: build
	@bash scripts/run.sh $(BUILD)

asan: deps
	@cmake -S . -B $(ASAN_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DORBEL_SANITIZE=ON >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	@cd $(ASAN_BUILD) && TMPDIR=$(TEST_TMPDIR) ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp:print_suppressions=0 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS)

bench: deps
	@cmake -S . -B $(BENCH_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DORBEL_BENCH=ON -DORBEL_TESTS=OFF >/dev/null
	@cmake --build $(BENCH_BUILD) -j $(JOBS)
	@bash scripts/run-benchmarks.sh $(BENCH_BUILD)

fuzz:
	@ORBEL_DEPS_EXTRA="clang libclang-rt-14-dev" bash scripts/install-deps.sh
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DORBEL_FUZZ=ON -DORBEL_TESTS=OFF -DORBEL_BENCH=OFF >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS)
	@bash scripts/run-fuzzers.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(BENCH_BUILD) $(FUZZ_BUILD)
