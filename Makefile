# The README's commands. Every target installs what is missing first (scripts/install-deps).
BUILD      ?= build
BUILD_SAN  ?= build-san
NPROC      := $(shell nproc 2>/dev/null || echo 2)
# Two tests more than processors: some tests wait (a lock held for its whole timeout, child
# processes, signals) and would otherwise leave a processor idle. .ci/run runs a test a processor
# beside one a display, since a screen test mostly waits for the program on its display.
TEST_JOBS  ?= $(shell echo $$(($(NPROC) + 2)))
CMAKE_ARGS ?=
# The README's builds compile each target's sources in batches of eight as one translation unit
# (a CMake unity build): the headers they share are read once a batch, which takes about two thirds
# off the compile time. A plain `cmake -B <folder>` builds file by file, which suits editing one
# file and keeps each source compiling on its own includes.
UNITY_ARGS ?= -DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=8

.PHONY: deps configure build test desktop configure-sanitized build-sanitized test-sanitized fuzz bench demo format clean

deps:
	@bash scripts/install-deps

# Line tables only: backtraces and a debugger's source lines stay, and the build takes a tenth
# less (a plain `cmake -B <folder>` keeps RelWithDebInfo's full -g for stepping through locals).
# Each test program other than the screen tests is one CTest test, its cases in one process: a
# process a case cost about 40 ms of processor time each, more than half of the pass on two
# processors (a plain `cmake -B <folder>` keeps a test a case, for `ctest -R <case>`).
BUILD_FLAGS := -O2 -g1 -DNDEBUG
configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVA_TESTS_BY_PROGRAM=ON $(UNITY_ARGS) \
		"-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$(BUILD_FLAGS)" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=$(BUILD_FLAGS)" \
		$(CMAKE_ARGS) >/dev/null

build: configure
	@cmake --build $(BUILD)

test: build
	@ctest --test-dir $(BUILD) --output-on-failure -j $(TEST_JOBS) $(CTEST_FLAGS)

# The desktop program and the staged data folder it opens on, started on the display of DISPLAY.
desktop: configure
	@cmake --build $(BUILD) --target rivoradesk world_data
	@$(BUILD)/stage/bin/rivoradesk

# AddressSanitizer and UndefinedBehaviorSanitizer over the same tests, one test a program as in
# the first pass; benchmarks are left out. It is built with clang as a fuzz build (the code under
# test carries the fuzzer's coverage hooks too), so that it also compiles the libFuzzer programs of
# `make fuzz` and its fuzz tests replay their seeds and regression inputs with them: the first pass
# is GCC's, this one clang's, and each run compiles the fuzz programs.
# The sanitizers want -O1 with line tables, which also builds a third faster than -O2 -g.
SAN_FLAGS := -O1 -g1 -DNDEBUG
configure-sanitized: deps
	@cmake -S . -B $(BUILD_SAN) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVA_SANITIZE=ON -DORVA_FUZZ=ON \
		-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
		-DORVA_BUILD_BENCHMARKS=OFF -DORVA_TESTS_BY_PROGRAM=ON $(UNITY_ARGS) "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$(SAN_FLAGS)" \
		"-DCMAKE_C_FLAGS_RELWITHDEBINFO=$(SAN_FLAGS)" $(CMAKE_ARGS) >/dev/null

build-sanitized: configure-sanitized
	@cmake --build $(BUILD_SAN)

# intercept_strspn=0: GTK's style sheet reader calls strspn for every token of its theme, and with
# strict_string_checks the checked strspn measures the whole rest of the sheet each time, which was
# a third of the processor time of every screen test's start; our own code calls neither strspn nor
# strcspn, so nothing of ours goes unchecked.
# intercept_tls_get_addr=0: GCC 12's runtime takes some malloc'd dynamic TLS blocks (Mesa's, for
# one) for old-glibc blocks with a header, and LeakSanitizer's exit-time tracer then dies reading it
# ("Tracer caught signal 11") now and then, after a test has passed. The suppressions name what
# system libraries keep for the life of the process (fontconfig's font sets made for Pango); UBSan's
# name the one check that a system library's objects trip through the program's own copy of a
# libstdc++ helper (scripts/ubsan-suppressions.txt).
test-sanitized: build-sanitized
	@LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan-suppressions.txt ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1:intercept_strspn=0:intercept_tls_get_addr=0 \
		UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:suppressions=$(CURDIR)/scripts/ubsan-suppressions.txt \
		ctest --test-dir $(BUILD_SAN) --output-on-failure -j $(TEST_JOBS) $(CTEST_FLAGS)

# libFuzzer over every reader of outside input: each target runs FUZZ_SECONDS from its seed corpus
# and regression inputs, FUZZ_JOBS targets at a time (fuzz/run_targets.sh); what it finds new is
# kept in $(BUILD_FUZZ)/corpus/<target>, and a crash, leak, hang or oversized allocation is written
# to $(BUILD_FUZZ)/findings/<target>/.
BUILD_FUZZ   ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_TARGETS ?=
FUZZ_JOBS    ?= 3
fuzz: deps
	@cmake -S . -B $(BUILD_FUZZ) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVA_FUZZ=ON \
		-DORVA_BUILD_BENCHMARKS=OFF -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
		"-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1" $(CMAKE_ARGS) >/dev/null
	@cmake --build $(BUILD_FUZZ) -j $(FUZZ_JOBS) --target fuzz_all
	@fuzz/run_targets.sh $(BUILD_FUZZ) $(FUZZ_SECONDS) $(FUZZ_JOBS) $(FUZZ_TARGETS)

bench: build
	@set -e; found=0; for b in $(BUILD)/bench-bin/*; do \
		[ -x "$$b" ] || continue; found=1; echo "== $$b"; "$$b"; done; \
		[ $$found -eq 1 ] || echo "bench: no benchmark programs are built yet"

# The main job: the calculation program on the bundled sample project, its results converted to
# CSV and netCDF in $(BUILD)/demo (samples/run-demo). Only what the demo runs is built: the four
# flood programs with their libraries and the staged sample (its tiles are written by a build
# step); the configuration and texts are staged when the build is configured.
DEMO_TARGETS := pvxsolve pvxexport pvxpeak pvxjournal valley_sample
demo: configure
	@cmake --build $(BUILD) --target $(DEMO_TARGETS)
	@bash samples/run-demo $(BUILD)/stage/bin

format:
	@git ls-files '*.cpp' '*.h' '*.hpp' '*.c' | xargs -r clang-format -i

clean:
	rm -rf $(BUILD) $(BUILD_SAN) $(BUILD_FUZZ)
