# The two commands of the README: `make run` and `make test` (plus `make bench`).
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)
# The compiler cache's settings live in the build (cmake/Ccache.cmake), so that plain
# `cmake --build`, ninja or an IDE hit the same cache.

# Warnings stop the build here (and so in CI); a plain CMake build leaves that off.
WERROR ?= ON
SANITIZE ?= OFF
# More settings of the build for CMake, e.g. the cloud client ids (README.md).
CMAKE_ARGS ?=

.PHONY: run test test-asan check-layers check-hardening check-headers bench fuzz deps test-deps configure build install uninstall package clean

# What building needs; `make test` adds what the tests run besides (scripts/install-deps.sh).
deps:
	@bash scripts/install-deps.sh build

test-deps:
	@bash scripts/install-deps.sh test

# Every time stamp the build writes into what it makes (those of the resource files the
# resource compiler embeds, the package's) is the last commit's, so that any checkout of a
# commit, however old its files' own times, builds the same bytes. A tree without its git
# history (a release tarball, a Debian source package) takes the day of the newest release
# in its release notes (scripts/source-date.sh). An empty value is never passed on: the
# compiler refuses one.
ifeq ($(strip $(SOURCE_DATE_EPOCH)),)
SOURCE_DATE_EPOCH := $(shell bash scripts/source-date.sh)
endif
ifeq ($(strip $(SOURCE_DATE_EPOCH)),)
unexport SOURCE_DATE_EPOCH
else
export SOURCE_DATE_EPOCH
endif

# Clang: GCC 12 destroys a co_await expression's temporaries twice when the awaited
# work fails, which corrupts memory in our coroutines (see CMakeLists.txt).
CXX_COMPILER ?= clang++-16

configure: deps
	@if [ -f $(BUILD_DIR)/CMakeCache.txt ] && ! grep -q 'CMAKE_CXX_COMPILER:[A-Z]*=.*$(CXX_COMPILER)$$' $(BUILD_DIR)/CMakeCache.txt; then \
		echo "Build folder was set up with another compiler; starting it afresh."; rm -rf $(BUILD_DIR); fi
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DCMAKE_CXX_COMPILER=$(CXX_COMPILER) \
		-DPELD_WERROR=$(WERROR) -DPELD_SANITIZE=$(SANITIZE) $(CMAKE_ARGS) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	$(BUILD_DIR)/src/peld

# Into the application menu of whoever runs it: the executable, the desktop entry, the icon
# and the AppStream metadata under PREFIX (PREFIX=/usr/local, as root, for every user).
# The executable is stripped; `make uninstall` removes exactly what the install put there.
PREFIX ?= $(HOME)/.local
install: build
	@bash scripts/install.sh install "$(BUILD_DIR)" "$(PREFIX)" "$(BUILD_DIR)/installed_files.txt"

uninstall:
	@bash scripts/install.sh uninstall "$(BUILD_DIR)/installed_files.txt"

# The Debian package, $(BUILD_DIR)/peld_<version>-<revision>_<arch>.deb
# (`sudo apt install ./build/peld_*.deb`). Its time stamps are those of the last commit, so
# two packages of the same commit are the same bytes.
# It builds only what the package holds, not the tests.
package: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target peld peld_documentation peld_icons
	@cd $(BUILD_DIR) && cpack -G DEB

check-layers:
	@bash scripts/check-layers.sh

# The executable's hardening (stack protector, checked libc calls, PIE, full RELRO).
check-hardening: test-deps build
	@bash scripts/check-hardening.sh $(BUILD_DIR) $(if $(filter ON,$(SANITIZE)),--sanitized)

# Every header under src/ compiles on its own, without the precompiled headers.
check-headers: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target peld_header_check

test: test-deps check-layers build check-hardening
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
