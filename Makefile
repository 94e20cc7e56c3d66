# The two set-up commands: `make run` and `make test`.
BUILD_DIR ?= build
JOBS ?= $(shell nproc 2>/dev/null || sysctl -n hw.ncpu 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

.PHONY: all deps configure build run test clean

all: build

ifeq ($(shell uname -s),Darwin)
DEP_GROUPS ?= build
CLIENT ?= $(BUILD_DIR)/Ombrel Wallpaper.app/Contents/MacOS/ombrel-wallpaper-client
else
# The GNUstep group lets the tests compile and run the Cocoa backend on Linux.
DEP_GROUPS ?= build gnustep
CLIENT ?= $(BUILD_DIR)/ombrel-wallpaper-client
endif

deps:
	@./tools/install-deps.sh $(DEP_GROUPS)

configure: deps
	cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target ombrel-wallpaper-client
	"./$(CLIENT)"

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD_DIR)

include tools/fuzz.mk
include tools/demo.mk
include tools/bench.mk
include tools/check.mk
