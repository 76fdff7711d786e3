# The two commands of the README, and a few more for developers.
BUILD ?= build
GENERATOR ?= Ninja
CMAKE_FLAGS ?=

.PHONY: setup configure build run test package bench clean fuzz-build fuzz

setup:
	@bash scripts/setup.sh

configure: setup
	@cmake -S . -B $(BUILD) -G $(GENERATOR) -DSW_WERROR=ON $(CMAKE_FLAGS) > /dev/null

build: configure
	@cmake --build $(BUILD)

run: build
	@if [ -x $(BUILD)/src/sorrelwright ]; then $(BUILD)/src/sorrelwright; else $(BUILD)/src/sorrelwright-cli --help; fi

test: build
	@cd $(BUILD) && ctest --output-on-failure --timeout 600

package: build
	@cd $(BUILD) && cpack -G DEB

# Fuzzing: a clang build of the core library with coverage and sanitizers, in its own folder.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60

fuzz-build: setup
	@cmake -S . -B $(FUZZ_BUILD) -G $(GENERATOR) -DCMAKE_CXX_COMPILER=clang++-14 -DSW_FUZZ=ON \
	  -DSW_WERROR=ON -DSW_WINDOW=OFF -DSW_TESTS=OFF -DSW_DESKTOP_DATA=OFF > /dev/null
	@cmake --build $(FUZZ_BUILD)

# Every fuzz target for FUZZ_SECONDS each.
fuzz: fuzz-build
	@BUILD_FUZZ=$(FUZZ_BUILD) scripts/fuzz.sh $(FUZZ_SECONDS)

clean:
	@rm -rf $(BUILD)
