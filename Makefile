# Wraps CMake. `make demo` runs the host on the demo level; `make test` runs the
# suite, then runs it again under AddressSanitizer and UndefinedBehaviorSanitizer, and
# runs the render tests (label "render") under ThreadSanitizer; `make format` formats
# the C++ files git tracks; `make soak` runs the network soak; `make fuzz SECONDS=N` builds the
# fuzz targets with clang and runs each for N seconds.

PACKAGES := cmake g++ make pkg-config libbullet-dev libenet-dev nlohmann-json3-dev \
            libpng-dev libgtest-dev libgmock-dev libbenchmark-dev libnova-dev
JOBS     ?= $(shell nproc)
BUILD    ?= build
ASAN     ?= build-asan
TSAN     ?= build-tsan
RELEASE  ?= build-release
FUZZ     ?= build-fuzz
SECONDS  ?= 60
FUZZ_TARGETS  := level_loader server_packet client_packet
FUZZ_PACKAGES := clang libclang-rt-14-dev
CTEST    := ctest --output-on-failure -j $(JOBS)
# Warnings as errors: off for a user's build, on for `make test` (and so for CI).
WERROR   ?= OFF

.PHONY: all demo test test-plain test-sanitize test-thread test-release bench soak fuzz format deps build clean

all: build

deps:
	@missing=$$(for p in $(PACKAGES); do dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q '^install ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    echo "Installing:" $$missing; \
	    apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y $$missing; \
	  else \
	    echo "Missing packages. Install them with:"; \
	    echo "  sudo apt-get update && sudo apt-get install -y" $$missing; \
	    exit 1; \
	  fi; \
	fi

$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: deps $(BUILD)/CMakeCache.txt
	cmake -S . -B $(BUILD) -DSELVARINE_WERROR=$(WERROR) > /dev/null
	cmake --build $(BUILD) -j $(JOBS)

demo: build
	$(BUILD)/apps/selvarine run levels/demo.json --seconds 60 --draw $(BUILD)/demo-run.svg

test:
	$(MAKE) test-plain test-sanitize test-thread WERROR=ON

test-plain: build
	cd $(BUILD) && $(CTEST)

test-sanitize: deps
	cmake -S . -B $(ASAN) -DCMAKE_BUILD_TYPE=Debug -DSELVARINE_SANITIZE=ON -DSELVARINE_BENCH=OFF -DSELVARINE_WERROR=$(WERROR)
	cmake --build $(ASAN) -j $(JOBS)
	cd $(ASAN) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 $(CTEST)

test-thread: deps
	cmake -S . -B $(TSAN) -DCMAKE_BUILD_TYPE=Debug -DSELVARINE_TSAN=ON -DSELVARINE_BENCH=OFF -DSELVARINE_WERROR=$(WERROR)
	cmake --build $(TSAN) -j $(JOBS) --target render_tests
	cd $(TSAN) && TSAN_OPTIONS=halt_on_error=1 $(CTEST) -L render

# A Release build with warnings as errors, as CI builds it.
test-release: deps
	cmake -S . -B $(RELEASE) -DCMAKE_BUILD_TYPE=Release -DSELVARINE_BENCH=OFF -DSELVARINE_WERROR=ON
	cmake --build $(RELEASE) -j $(JOBS)

bench: build
	@for b in $(BUILD)/bench/bench_*; do echo "== $$b"; $$b; done

# A server and four clients of the demo over UDP with 5 % loss for SOAK_SECONDS (not in `make test`).
SOAK_SECONDS ?= 600
soak: build
	sh bench/soak.sh $(BUILD)/apps/selvarine levels/demo.json $(SOAK_SECONDS)

# Each fuzz target runs in turn for SECONDS seconds from its seeds in fuzz/corpus; the inputs it
# finds gather in $(FUZZ)/corpus, crashing ones in $(FUZZ)/findings.
fuzz:
	$(MAKE) deps PACKAGES="$(PACKAGES) $(FUZZ_PACKAGES)"
	cmake -S . -B $(FUZZ) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	  -DSELVARINE_FUZZ=ON -DSELVARINE_BENCH=OFF -DSELVARINE_WERROR=OFF
	cmake --build $(FUZZ) -j $(JOBS) --target $(addprefix fuzz_,$(FUZZ_TARGETS))
	@for t in $(FUZZ_TARGETS); do \
	  mkdir -p $(FUZZ)/corpus/$$t $(FUZZ)/findings/$$t; \
	  echo "== fuzz_$$t for $(SECONDS) s"; \
	  $(FUZZ)/fuzz/fuzz_$$t -max_total_time=$(SECONDS) -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 \
	    -artifact_prefix=$(FUZZ)/findings/$$t/ $(FUZZ)/corpus/$$t fuzz/corpus/$$t || exit 1; \
	done

# Formats every C++ file git tracks with the repository's .clang-format.
format:
	git ls-files -z -- '*.h' '*.cpp' | xargs -0 clang-format -i

clean:
	rm -rf $(BUILD) $(ASAN) $(TSAN) $(RELEASE) $(FUZZ)
