# The two commands: `make demo` and `make test`.  Both install what is missing,
# configure and build with CMake, then run.  Also: `make bench`, `make fuzz`,
# `make test-asan`, `make test-tsan`, `make install PREFIX=...`.
BUILD ?= build
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60
PREFIX ?= /usr/local
CMAKE_FLAGS ?=

.PHONY: all deps build test demo bench fuzz test-asan test-tsan install clean

all: build

deps:
	@tools/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

demo: build
	@tools/run-demo.sh $(BUILD)

bench: deps
	cmake -S . -B $(BUILD)-bench -DCMAKE_BUILD_TYPE=Release -DVUR_BENCH=ON -DVUR_TESTS=OFF
	cmake --build $(BUILD)-bench -j $(JOBS) --target vur_bench
	$(BUILD)-bench/bench/vur_bench --benchmark_counters_tabular=true

fuzz:
	@tools/install-deps.sh fuzz
	CC=clang CXX=clang++ cmake -S . -B $(BUILD)-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVUR_FUZZ=ON -DVUR_TESTS=OFF -DVUR_WITH_GTK=OFF
	cmake --build $(BUILD)-fuzz -j $(JOBS)
	@tools/run-fuzzers.sh $(BUILD)-fuzz $(FUZZ_SECONDS)

test-asan: deps
	cmake -S . -B $(BUILD)-asan -DVUR_SANITIZE=address -DCMAKE_BUILD_TYPE=Debug
	cmake --build $(BUILD)-asan -j $(JOBS)
	ctest --test-dir $(BUILD)-asan --output-on-failure -j $(JOBS) -LE no-asan

test-tsan: deps
	cmake -S . -B $(BUILD)-tsan -DVUR_SANITIZE=thread -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD)-tsan -j $(JOBS)
	ctest --test-dir $(BUILD)-tsan --output-on-failure -j $(JOBS) -L host

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

clean:
	rm -rf $(BUILD) $(BUILD)-bench $(BUILD)-fuzz $(BUILD)-asan $(BUILD)-tsan
