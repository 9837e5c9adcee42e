# The two commands of the README: `make run` and `make test` (plus `make bench`).
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)
export CCACHE_DIR ?= $(HOME)/.cache/peld-ccache
# Paths relative to the checkout, so a second clone or worktree hits the same cache.
export CCACHE_BASEDIR ?= $(CURDIR)
export CCACHE_NOHASHDIR ?= 1
# The shared precompiled headers carry no time stamp; these let the cache use them, and the
# `.sum` beside each header stands for its bytes, which differ between checkouts
# (cmake/Pch.cmake).
export CCACHE_SLOPPINESS ?= pch_defines,time_macros,include_file_mtime,include_file_ctime
export CCACHE_PCH_EXTSUM ?= 1

# Warnings stop the build here (and so in CI); a plain CMake build leaves that off.
WERROR ?= ON
SANITIZE ?= OFF

.PHONY: run test test-asan check-layers check-hardening check-headers bench fuzz deps configure build install package clean

deps:
	@bash scripts/install-deps.sh

# Clang: GCC 12 destroys a co_await expression's temporaries twice when the awaited
# work fails, which corrupts memory in our coroutines (see CMakeLists.txt).
CXX_COMPILER ?= clang++-16

configure: deps
	@if [ -f $(BUILD_DIR)/CMakeCache.txt ] && ! grep -q 'CMAKE_CXX_COMPILER:[A-Z]*=.*$(CXX_COMPILER)$$' $(BUILD_DIR)/CMakeCache.txt; then \
		echo "Build folder was set up with another compiler; starting it afresh."; rm -rf $(BUILD_DIR); fi
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DCMAKE_CXX_COMPILER=$(CXX_COMPILER) \
		-DPELD_WERROR=$(WERROR) -DPELD_SANITIZE=$(SANITIZE) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	$(BUILD_DIR)/src/peld

# Into the application menu of whoever runs it: the executable, the desktop entry, the icon
# and the AppStream metadata under PREFIX (PREFIX=/usr/local, as root, for every user).
PREFIX ?= $(HOME)/.local
install: build
	@cmake --install $(BUILD_DIR) --prefix $(PREFIX)

# The Debian package, $(BUILD_DIR)/peld_<version>_<arch>.deb (`sudo apt install ./build/peld_*.deb`).
package: build
	@cd $(BUILD_DIR) && cpack -G DEB

check-layers:
	@bash scripts/check-layers.sh

# The executable's hardening (stack protector, checked libc calls, PIE, full RELRO).
check-hardening: build
	@bash scripts/check-hardening.sh $(BUILD_DIR) $(if $(filter ON,$(SANITIZE)),--sanitized)

# Every header under src/ compiles on its own, without the precompiled headers.
check-headers: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target peld_header_check

test: check-layers build check-hardening
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS) $(CTEST_ARGS)

# The whole suite under AddressSanitizer and UndefinedBehaviorSanitizer, in its own build
# folder. Leaks are not reported: Qt and the libraries below it keep process-wide
# allocations to the end. ASAN_TESTS=<ctest regex> runs only some tests.
ASAN_TESTS ?=
test-asan:
	@$(MAKE) --no-print-directory test BUILD_DIR=build-asan BUILD_TYPE=RelWithDebInfo SANITIZE=ON \
		CTEST_ARGS="--timeout 900 $(if $(ASAN_TESTS),-R '$(ASAN_TESTS)')" \
		ASAN_OPTIONS=detect_leaks=0:abort_on_error=0:strict_string_checks=1:check_initialization_order=1 \
		UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

bench: build
	@bash scripts/run-benchmarks.sh $(BUILD_DIR)/bench

# The libFuzzer targets in their own build folder, each run for FUZZ_SECONDS (default 60).
fuzz: deps
	@JOBS=$(JOBS) bash scripts/run-fuzz.sh $(BUILD_DIR)-fuzz

clean:
	rm -rf $(BUILD_DIR) build-asan
