# The two commands: `make demo` and `make test`.  Each installs what it is
# missing (`make demo` the build set, `make test` the test tools as well),
# configures and builds with CMake, then runs.  Also: `make bench`, `make fuzz`,
# `make test-asan`, `make test-tsan`, `make docs`, `make install PREFIX=...`, and
# the web build: `make web` (into build-web/), `make web-demo`, `make web-install PREFIX=...`.
BUILD ?= build
WEB_BUILD ?= build-web
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60
PREFIX ?= /usr/local
CMAKE_FLAGS ?=

.PHONY: all deps configure build test demo docs bench fuzz test-asan test-tsan install clean web web-demo web-install web-for-tests

# The steps of each command run in order in its recipe, so that `make -j`
# never configures before the packages are in place.
CONFIGURE = cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

all: build

deps:
	@tools/install-deps.sh test

configure: deps
	$(CONFIGURE)

build: deps
	$(CONFIGURE)
	cmake --build $(BUILD) -j $(JOBS)

test: build
	@$(MAKE) --no-print-directory web-for-tests
	@tools/run-tests.sh $(BUILD) -j $(JOBS)

# The web build that the page tests (tests/web) drive.  Where its tools cannot be
# installed the rest of the tests still run and the page tests skip, naming them.
web-for-tests:
	@if VUR_WEB_BUILD=$(WEB_BUILD) tools/install-deps.sh web; then tools/build-web.sh $(WEB_BUILD) $(JOBS); \
	 else echo "The web build's tools could not be installed: the page tests skip"; fi

# Only the demonstration is built: the tests need packages that make demo
# does not install.
demo:
	@tools/install-deps.sh demo
	$(CONFIGURE)
	cmake --build $(BUILD) -j $(JOBS) --target vur_demo
	@tools/run-demo.sh $(BUILD)

bench:
	@tools/install-deps.sh bench
	cmake -S . -B $(BUILD)-bench -DCMAKE_BUILD_TYPE=Release -DVUR_BENCH=ON -DVUR_TESTS=OFF
	cmake --build $(BUILD)-bench -j $(JOBS) --target vur_bench vur_gtk_frames vur_gtk_keys vur_web_draw_paths
	$(BUILD)-bench/bench/vur_bench --benchmark_counters_tabular=true
	bench/gtk_frame_rate.sh $(BUILD)-bench/bench/vur_gtk_frames
	bench/gtk_key_latency.sh $(BUILD)-bench/bench
	bench/web/web_figures.sh $(BUILD)-bench $(WEB_BUILD) $(JOBS)

fuzz:
	@tools/install-deps.sh fuzz
	CC=clang CXX=clang++ cmake -S . -B $(BUILD)-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVUR_FUZZ=ON -DVUR_TESTS=OFF -DVUR_WITH_GTK=OFF
	cmake --build $(BUILD)-fuzz -j $(JOBS)
	@tools/run-fuzzers.sh $(BUILD)-fuzz $(FUZZ_SECONDS)

test-asan: deps
	cmake -S . -B $(BUILD)-asan -DVUR_SANITIZE=address -DCMAKE_BUILD_TYPE=Debug
	cmake --build $(BUILD)-asan -j $(JOBS)
	@tools/run-tests.sh $(BUILD)-asan -j $(JOBS) -LE no-asan

test-tsan: deps
	cmake -S . -B $(BUILD)-tsan -DVUR_SANITIZE=thread -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD)-tsan -j $(JOBS)
	@tools/run-tests.sh $(BUILD)-tsan -j $(JOBS) -L host

# The reference of vur.h, in $(BUILD)/docs/html/; fails on an undocumented name.
docs:
	@tools/install-deps.sh docs
	$(CONFIGURE)
	cmake --build $(BUILD) --target docs

# Builds what is installed (the two libraries and vur-qim) in a folder of its
# own, so that it never mixes with the build that make test uses, then installs it.
install:
	@tools/install-deps.sh demo
	cmake -S . -B $(BUILD)-install $(CMAKE_FLAGS)
	cmake --build $(BUILD)-install -j $(JOBS) --target vur vur_main vur-qim
	cmake --install $(BUILD)-install --prefix $(PREFIX)

# The library, the demonstration and the examples as web pages (build-web/vur/);
# web-demo serves the demonstration on 127.0.0.1 with the headers a page with
# threads needs, and prints its address.
web:
	@VUR_WEB_BUILD=$(WEB_BUILD) tools/install-deps.sh web
	@tools/build-web.sh $(WEB_BUILD) $(JOBS)

web-demo: web
	@echo "Serving the demonstration (Ctrl+C stops):"
	@tools/serve-web.py $(WEB_BUILD)/vur/demo vur_demo.html

# The web package (Vur::vur and Vur::vur_main for emcmake, vur.pc) under PREFIX.
web-install: web
	cmake --install $(WEB_BUILD)/vur --prefix $(PREFIX)

clean:
	rm -rf $(BUILD) $(BUILD)-bench $(BUILD)-fuzz $(BUILD)-asan $(BUILD)-tsan $(BUILD)-install $(WEB_BUILD)
