# The two commands of the README, and a few more for developers.
BUILD ?= build
GENERATOR ?= Ninja
CMAKE_FLAGS ?=
# Test programs run side by side, one per core.
TEST_JOBS ?= $(shell nproc)

.PHONY: setup configure build run test package bench bench-build clean asan-build fuzz-build fuzz test-asan test-tsan check-reliability format-check

setup:
	@bash scripts/setup.sh

configure: setup
	@cmake -S . -B $(BUILD) -G $(GENERATOR) -DSW_WERROR=ON $(CMAKE_FLAGS) > /dev/null

build: configure
	@cmake --build $(BUILD)

run: build
	@if [ -x $(BUILD)/src/sorrelwright ]; then $(BUILD)/src/sorrelwright; else $(BUILD)/src/sorrelwright-cli --help; fi

test: build
	@cd $(BUILD) && ctest --output-on-failure --timeout 600 -j$(TEST_JOBS)

package: build
	@cd $(BUILD) && cpack -G DEB

# The benchmarks, in their own Release build so that 'make test' never pays for them.
# bench-build builds the programs only (CI does, so that they keep building); bench runs them.
bench-build: setup
	@cmake -S . -B build-bench -G $(GENERATOR) -DCMAKE_BUILD_TYPE=Release -DSW_BENCH=ON \
		-DSW_TESTS=OFF -DSW_PACKAGING_TESTS=OFF $(CMAKE_FLAGS) > /dev/null
	@cmake --build build-bench --target bench_programs

bench: bench-build
	@python3 bench/run_bench.py --build build-bench

# The tests under AddressSanitizer with UndefinedBehaviorSanitizer (the window's among them), and
# the library's and the command line's under ThreadSanitizer (the background finder's tests among
# them), each in a build folder of its own. The AddressSanitizer build is clang's, with the fuzz
# targets and libFuzzer's coverage in it: one build serves the tests and the fuzzing.
# Their reports need the file and line of each frame, not the variables: line tables only, which
# compile and link faster than whole debug information.
# The library's tests run in shards of many tests a process there: a sanitized process is slow
# to start.
SANITIZER_FLAGS = -DSW_WERROR=ON -DSW_PACKAGING_TESTS=OFF -DSW_DESKTOP_DATA=OFF \
  '-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG' -DSW_TEST_SHARDS=8
ASAN_BUILD ?= build-asan

asan-build: setup
	@cmake -S . -B $(ASAN_BUILD) -G $(GENERATOR) -DCMAKE_CXX_COMPILER=clang++-14 -DSW_FUZZ=ON \
	  $(SANITIZER_FLAGS) $(CMAKE_FLAGS) > /dev/null
	@cmake --build $(ASAN_BUILD)

test-asan: asan-build
	@cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1 \
	  UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure --timeout 600 -j$(TEST_JOBS)

test-tsan: setup
	@cmake -S . -B build-tsan -G $(GENERATOR) -DSW_SANITIZE=thread -DSW_WINDOW=OFF $(SANITIZER_FLAGS) \
	  $(CMAKE_FLAGS) > /dev/null
	@cmake --build build-tsan
	@cd build-tsan && TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
	  ctest --output-on-failure --timeout 600 -j$(TEST_JOBS)

# Fuzzing: the fuzz targets of the AddressSanitizer build (clang, coverage and sanitizers).
FUZZ_SECONDS ?= 60

fuzz-build: asan-build

# Every fuzz target for FUZZ_SECONDS each, FUZZ_JOBS of them at a time.
FUZZ_JOBS ?= $(shell nproc)

fuzz: fuzz-build
	@BUILD_FUZZ=$(ASAN_BUILD) FUZZ_JOBS=$(FUZZ_JOBS) scripts/fuzz.sh $(FUZZ_SECONDS)

# Every C++ file of the repository against its .clang-format.
format-check: setup
	@git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror

clean:
	@rm -rf $(BUILD) build-bench $(ASAN_BUILD) build-tsan
