# The two commands of the README:
#   make play   sets everything up, builds the game and starts it
#   make test   sets everything up, builds the sanitizer build and runs every test
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PLAY_ARGS ?= --city 1

.PHONY: play test test-long setup build release bench format clean

setup:
	@bash scripts/setup.sh

release: setup
	cmake --preset release >/dev/null
	cmake --build --preset release -j$(JOBS)

play: release
	build/release/app/citybus $(PLAY_ARGS)

test: setup
	cmake --preset asan >/dev/null
	cmake --build --preset asan -j$(JOBS)
	ctest --preset asan -j$(JOBS)

bench: release
	@for b in build/release/bench/bench_*; do echo "== $$b"; $$b; done

format:
	find engine gameplay screens rewards cabin navigation app frontend tests bench tools fuzz \
	  \( -name '*.h' -o -name '*.cpp' \) 2>/dev/null | xargs -r clang-format -i

clean:
	rm -rf build

# The long runs: routes of the GamePlay scene driven end to end (minutes under the sanitizers).
test-long: setup
	cmake --preset asan >/dev/null
	cmake --build --preset asan -j$(JOBS)
	cd build/asan && ctest -L long -j$(JOBS) --output-on-failure
