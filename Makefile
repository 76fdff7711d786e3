# The two commands of the README, and a few more for developers.
BUILD ?= build
GENERATOR ?= Ninja
CMAKE_FLAGS ?=

.PHONY: setup configure build run test package bench clean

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

# The benchmarks, in their own Release build so that 'make test' never pays for them.
bench: setup
	@cmake -S . -B build-bench -G $(GENERATOR) -DCMAKE_BUILD_TYPE=Release -DSW_BENCH=ON \
		-DSW_TESTS=OFF -DSW_PACKAGING_TESTS=OFF $(CMAKE_FLAGS) > /dev/null
	@cmake --build build-bench
	@python3 bench/run_bench.py --build build-bench

clean:
	@rm -rf $(BUILD) build-bench
