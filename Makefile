# The two commands of README.md: `make demo` and `make test`.
# Each installs what the machine lacks, builds what is missing and does its job.
HOST_BUILD  := build/host
WIN32_BUILD := build/win32
CMAKE_GEN   := -G Ninja

.PHONY: demo test bench bootstrap deps host win32 clean

demo: win32
	scripts/demo.sh

test: host win32
	scripts/run-tests.sh

bench: host win32
	scripts/bench.sh

bootstrap:
	@scripts/bootstrap-packages.sh

deps: bootstrap
	@scripts/build-deps.sh

host: bootstrap
	@[ -f $(HOST_BUILD)/build.ninja ] || cmake -S . -B $(HOST_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(HOST_BUILD)

# The Windows build runs the host tools (package builder, stamping tool).
win32: deps host
	@[ -f $(WIN32_BUILD)/build.ninja ] || cmake -S . -B $(WIN32_BUILD) $(CMAKE_GEN) \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=Release \
	  -DHOST_TOOLS_DIR=$(CURDIR)/$(HOST_BUILD)/tools >/dev/null
	@cmake -S . -B $(WIN32_BUILD) -DHOST_TOOLS_DIR=$(CURDIR)/$(HOST_BUILD)/tools >/dev/null
	@cmake --build $(WIN32_BUILD)

clean:
	rm -rf build
