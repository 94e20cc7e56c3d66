# Fuzzing with libFuzzer (clang), in a build folder of its own. Included by the Makefile.
#   make fuzz-check   each target for OMBREL_FUZZ_SECONDS (20 s) over its seeds, as in CI
#   make fuzz         each target for FUZZ_SECONDS (300 s); new inputs stay in the build folder
FUZZ_BUILD_DIR ?= build-fuzz
BUILD_DIRS += $(FUZZ_BUILD_DIR)
FUZZ_SECONDS ?= 300
FUZZ_TARGETS := config_reader identity_reader applescript_path wallpaper_answer launch_agent_plist picture_judge

.PHONY: fuzz-build fuzz-check fuzz

fuzz-build:
	@./tools/install-deps.sh build fuzz
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DOMBREL_FUZZ=ON -DOMBREL_BUILD_TESTS=OFF
	cmake --build $(FUZZ_BUILD_DIR) -j $(JOBS) --target ombrel_fuzzers

fuzz-check: fuzz-build
	cd $(FUZZ_BUILD_DIR) && ctest -L fuzz --output-on-failure -j $(JOBS)

fuzz: fuzz-build
	@failed=""; for target in $(FUZZ_TARGETS); do \
		work=$(FUZZ_BUILD_DIR)/fuzz-work/$$target; \
		mkdir -p $$work/corpus $$work/artifacts; \
		echo "== $$target for $(FUZZ_SECONDS) s"; \
		$(FUZZ_BUILD_DIR)/fuzz_$$target -max_total_time=$(FUZZ_SECONDS) -timeout=10 -rss_limit_mb=2048 \
			-print_final_stats=1 -artifact_prefix=$$work/artifacts/ \
			$$work/corpus fuzz/corpus/$$target || failed="$$failed $$target"; \
	done; \
	if [ -n "$$failed" ]; then echo "fuzz targets that found a fault:$$failed" >&2; exit 1; fi
