# `make bench`: builds the benchmarks in Release and runs them all (docs/footprint.md).
BENCH_BUILD_DIR ?= build-bench
BUILD_DIRS += $(BENCH_BUILD_DIR)
# A port of its own, so a test run in another build folder does not collide with it.
BENCH_SERVICE_PORT ?= 47615

.PHONY: bench

bench: deps
	cmake -S . -B $(BENCH_BUILD_DIR) -DCMAKE_BUILD_TYPE=Release -DOMBREL_TEST_SERVICE_PORT=$(BENCH_SERVICE_PORT) $(CMAKE_FLAGS)
	cmake --build $(BENCH_BUILD_DIR) -j $(JOBS) --target benchmarks
	./bench/run_benchmarks.sh $(BENCH_BUILD_DIR)
