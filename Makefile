# make run  : install dependencies, build, and start the browser shell on the user's home
# make tour : the scripted tour of the command line on a fresh home
# make test : install dependencies, build, and run every test
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: setup build run tour test bench clean

setup:
	scripts/setup

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

run: setup build
	scripts/run-shell $(ARGS)

tour: setup build
	scripts/run-main

test: setup build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: setup build
	cmake --build $(BUILD) --target benchmarks -j $(JOBS)
	scripts/run-bench $(BUILD)

clean:
	rm -rf $(BUILD)
