# Mixora: the two commands a newcomer needs are `make run` and `make test`.
BUILD      ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
FUZZ_BUILD ?= build-fuzz
JOBS       ?= $(shell nproc)
CMAKE_ARGS ?=

.PHONY: deps configure build run test test-asan tsan-build test-tsan bench fuzz e2e screenshots package clean

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_ARGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/bin/mixora2

test: build tsan-build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen MIXORA_AUDIO=virtual ctest --output-on-failure -j $(JOBS) --timeout 600
	$(TSAN_TEST)

test-asan: deps
	@cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMIXORA_SANITIZE=ON -DMIXORA_BENCH=OFF >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && QT_QPA_PLATFORM=offscreen MIXORA_AUDIO=virtual ASAN_OPTIONS=detect_leaks=0 \
	  ctest --output-on-failure -j $(JOBS) --timeout 1200

# The thread-sanitizer build holds the engine's tests alone.
tsan-build: deps
	@cmake -S . -B $(TSAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMIXORA_TSAN=ON -DMIXORA_BENCH=OFF >/dev/null
	@cmake --build $(TSAN_BUILD) --target engine_tests -j $(JOBS)

# The engine tests (the render, the devices, the recorder) under ThreadSanitizer; a race
# fails its test. `make test` runs them too. The tests against real PipeWire and JACK
# servers run in the plain build only: the servers' client libraries are not instrumented,
# so their own locks and hand-offs would show as races.
TSAN_TEST = cd $(TSAN_BUILD) && QT_QPA_PLATFORM=offscreen MIXORA_AUDIO=virtual \
	  TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" ctest --output-on-failure -j $(JOBS) -E '^SoundServerTest\.'

test-tsan: tsan-build
	$(TSAN_TEST)

bench: build
	@for b in $(BUILD)/bin/bench_*; do echo "== $$b"; $$b || exit 1; done

fuzz: deps
	@cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
	  -DCMAKE_CXX_COMPILER=clang++ -DMIXORA_FUZZ=ON -DMIXORA_TESTS=OFF -DMIXORA_BENCH=OFF >/dev/null
	@cmake --build $(FUZZ_BUILD) --target fuzz_targets -j $(JOBS)
	@$(FUZZ_BUILD)/bin/make_fuzz_seeds $(FUZZ_BUILD)/corpus
	@for f in $(FUZZ_BUILD)/bin/fuzz_*; do echo "== $$f"; mkdir -p $(FUZZ_BUILD)/corpus/$$(basename $$f); \
	  $$f -max_total_time=$${FUZZ_SECONDS:-60} $(FUZZ_BUILD)/corpus/$$(basename $$f) || exit 1; done

# The end-to-end session against the real program under Xvfb (also part of `make test`).
e2e: build
	python3 tests/e2e/run_e2e.py $(BUILD)

# Regenerates the user guide's pictures in docs/screenshots/ from the running program.
screenshots: build
	python3 tests/e2e/screenshots.py $(BUILD)

# A Debian package of the installed tree (bin/, lib/mixora/, share/) in $(BUILD)/.
package: build
	cd $(BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(FUZZ_BUILD)
