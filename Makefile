# The two set-up commands: `make run` and `make test`.
BUILD_DIR ?= build
JOBS ?= $(shell nproc 2>/dev/null || sysctl -n hw.ncpu 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

.PHONY: all deps run-deps configure build run test test-windows package clean

all: build

# What `make run` installs: the build and the program's own run-time needs, none of the test groups below.
RUN_DEP_GROUPS ?= build

ifeq ($(shell uname -s),Darwin)
DEP_GROUPS ?= build
CLIENT ?= $(BUILD_DIR)/Ombrel Wallpaper.app/Contents/MacOS/ombrel-wallpaper-client
PACKAGE_DEP_GROUPS ?= build
# The disk image carries one binary for arm64 and x86_64 (docs/macos.md).
PACKAGE_CMAKE_FLAGS ?= -DOMBREL_UNIVERSAL=ON
else
# The GNUstep group lets the tests compile and run the Cocoa backend on Linux, the apple group compile the
# macOS edition by Apple's rules (the Apple gate); the e2e group is the headless desktop of the end-to-end
# test and of `make demo`; the windows group cross-builds the Windows edition and runs its tests under wine.
DEP_GROUPS ?= build gnustep apple e2e windows
CLIENT ?= $(BUILD_DIR)/ombrel-wallpaper-client
PACKAGE_DEP_GROUPS ?= build package
PACKAGE_CMAKE_FLAGS ?=
# After the Linux tests, the Windows edition's in a second build folder (tests/windows/).
TEST_WINDOWS ?= 1
endif

# The Windows edition, cross-built with mingw-w64 (cmake/mingw-w64.cmake).
WINDOWS_BUILD_DIR ?= build-windows
WINDOWS_TOOLCHAIN = --toolchain cmake/mingw-w64.cmake
# `make package WINDOWS=1`: the NSIS installer instead of the host's package.
HOST_PACKAGE_BUILD_DIR ?= build-package
WINDOWS_PACKAGE_BUILD_DIR ?= build-package-windows
ifeq ($(WINDOWS),1)
PACKAGE_DEP_GROUPS = windows
PACKAGE_CMAKE_FLAGS = $(WINDOWS_TOOLCHAIN)
PACKAGE_BUILD_DIR ?= $(WINDOWS_PACKAGE_BUILD_DIR)
endif

# Every build folder a target of this Makefile or of tools/*.mk makes; each .mk adds its own. `make clean`
# removes them all.
BUILD_DIRS = $(BUILD_DIR) $(WINDOWS_BUILD_DIR) $(HOST_PACKAGE_BUILD_DIR) $(WINDOWS_PACKAGE_BUILD_DIR)

CONFIGURE = cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS)

deps:
	@./tools/install-deps.sh $(DEP_GROUPS)

run-deps:
	@./tools/install-deps.sh $(RUN_DEP_GROUPS)

configure: deps
	$(CONFIGURE)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

# Its own install step rather than `configure`'s: running needs none of the test groups. The program's
# path is used as it is, relative to here or absolute (BUILD_DIR=/abs/path); it always holds a slash, so
# the shell never looks it up in PATH.
run: run-deps
	$(CONFIGURE)
	cmake --build $(BUILD_DIR) -j $(JOBS) --target ombrel-wallpaper-client
	"$(CLIENT)"

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)
ifeq ($(TEST_WINDOWS),1)
	$(MAKE) test-windows
endif

# A step of its own rather than a CTest entry of the host build: another toolchain needs its own
# configure and build folder, and its tests share one wine session (ctest runs them serially
# around it). Release, like `make package WINDOWS=1`: the tests run the build type that ships.
test-windows:
	@./tools/install-deps.sh windows
	cmake -S . -B $(WINDOWS_BUILD_DIR) $(WINDOWS_TOOLCHAIN) -DCMAKE_BUILD_TYPE=Release $(WINDOWS_CMAKE_FLAGS)
	cmake --build $(WINDOWS_BUILD_DIR) -j $(JOBS)
	cd $(WINDOWS_BUILD_DIR) && ctest --output-on-failure

# A Release build of the program alone in a folder of its own, then CPack: the .deb on Linux
# (packaging/linux/), the disk image on macOS (packaging/macos/). cpack installs what is built and
# builds nothing more (CMAKE_SKIP_INSTALL_ALL_DEPENDENCY).
PACKAGE_BUILD_DIR ?= $(HOST_PACKAGE_BUILD_DIR)

package:
	@./tools/install-deps.sh $(PACKAGE_DEP_GROUPS)
	cmake -S . -B $(PACKAGE_BUILD_DIR) -DCMAKE_BUILD_TYPE=Release -DOMBREL_BUILD_TESTS=OFF \
		-DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON $(PACKAGE_CMAKE_FLAGS) $(CMAKE_FLAGS)
ifeq ($(WINDOWS),1)
	cmake --build $(PACKAGE_BUILD_DIR) -j $(JOBS) --target windows_installer
else
	cmake --build $(PACKAGE_BUILD_DIR) -j $(JOBS) --target ombrel-wallpaper-client
	rm -f $(PACKAGE_BUILD_DIR)/*.deb $(PACKAGE_BUILD_DIR)/*.dmg
	cd $(PACKAGE_BUILD_DIR) && cpack
endif

clean:
	rm -rf $(sort $(BUILD_DIRS))

include tools/fuzz.mk
include tools/demo.mk
include tools/bench.mk
include tools/check.mk
