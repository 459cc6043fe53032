# make run   — install what is missing, build, start the program
# make test  — install what is missing, build, run every test (the package's check and the
#              end-to-end tests on a private X server among them)
# make package — build the Debian package tavrin_<version>_amd64.deb in BUILD_DIR
# make bench — build and run the benchmarks
# make fuzz  — build the fuzz targets with clang and run each for FUZZ_SECONDS (60)

BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
CMAKE_FLAGS ?=

FUZZ_BUILD_DIR ?= build-fuzz
FUZZ_SECONDS ?= 60

.PHONY: run test package bench fuzz deps configure build clean

deps:
	@./scripts/install-deps.sh

$(BUILD_DIR)/build.ninja: | deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_FLAGS)

configure: deps $(BUILD_DIR)/build.ninja

build: configure
	cmake --build $(BUILD_DIR)

run: build
	./$(BUILD_DIR)/tavrin

test: build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure

package: build
	cmake --build $(BUILD_DIR) --target package

bench: configure
	cmake --build $(BUILD_DIR) --target benchmarks
	./scripts/run-benchmarks.sh $(BUILD_DIR)

fuzz: deps
	FUZZ_SECONDS=$(FUZZ_SECONDS) ./fuzz/run-fuzzers.sh $(FUZZ_BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR)
