# The two commands of the README: `make play` and `make test`. Both set up what they need first.
JOBS := $(shell nproc 2>/dev/null || echo 2)
BUILD := build
GAME := $(BUILD)/game

.PHONY: all setup play test bench fuzz coverage clean

all: setup

# Everything: the player, the tests, the benchmarks and the fuzz targets, with the tools they use.
setup:
	@scripts/setup all

# Only what playing needs: the player and the demo.
play:
	@scripts/setup play
	$(BUILD)/morvane --game $(GAME)

# Every test: the suite, the suite again under the sanitizers, and each fuzz target for a short while.
test: setup
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS) --timeout 600
	scripts/test-sanitized
	scripts/fuzz 10

fuzz: setup
	scripts/fuzz 300

# Line coverage of the suite and the fuzz corpora: build-coverage/html, and each reader's figure printed.
coverage: setup
	scripts/coverage

bench: setup
	$(BUILD)/bench/morvane_bench
	bench/measure.sh $(BUILD)
	bench/endings.sh $(BUILD)

clean:
	rm -rf $(BUILD) build-asan build-fuzz build-coverage
