# The two commands of the README: `make run` and `make test` (plus `make bench`).
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)
export CCACHE_DIR ?= $(HOME)/.cache/peld-ccache
# Paths relative to the checkout, so a second clone or worktree hits the same cache.
export CCACHE_BASEDIR ?= $(CURDIR)
export CCACHE_NOHASHDIR ?= 1

.PHONY: run test bench fuzz deps configure build clean

deps:
	@bash scripts/install-deps.sh

# Clang: GCC 12 destroys a co_await expression's temporaries twice when the awaited
# work fails, which corrupts memory in our coroutines (see CMakeLists.txt).
CXX_COMPILER ?= clang++-16

configure: deps
	@if [ -f $(BUILD_DIR)/CMakeCache.txt ] && ! grep -q 'CMAKE_CXX_COMPILER:[A-Z]*=.*$(CXX_COMPILER)$$' $(BUILD_DIR)/CMakeCache.txt; then \
		echo "Build folder was set up with another compiler; starting it afresh."; rm -rf $(BUILD_DIR); fi
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DCMAKE_CXX_COMPILER=$(CXX_COMPILER) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	$(BUILD_DIR)/src/peld

test: build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

bench: build
	@bash scripts/run-benchmarks.sh $(BUILD_DIR)/bench

# The libFuzzer targets in their own build folder, each run for FUZZ_SECONDS (default 60).
fuzz: deps
	@JOBS=$(JOBS) bash scripts/run-fuzz.sh $(BUILD_DIR)-fuzz

clean:
	rm -rf $(BUILD_DIR)
