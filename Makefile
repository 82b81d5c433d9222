# The two commands of README.md: `make demo` and `make test`; `make sign`
# signs a release.
# Each installs what the machine lacks, builds what is missing and does its job.
HOST_BUILD  := build/host
WIN32_BUILD := build/win32
CMAKE_GEN   := -G Ninja
# The host tests once more with the address and undefined-behaviour
# sanitizers, and the fuzz targets (clang, libFuzzer): build folders of their
# own, so that the host build stays as it is.
ASAN_BUILD  := build/host-asan
FUZZ_BUILD  := build/fuzz
SANITIZE    := -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer
# `make fuzz`: every fuzz target for FUZZ_SECONDS seconds, one after another.
FUZZ_SECONDS ?= 600

# `make sign`: a release signed with Authenticode into build/signed/: the
# uninstaller, and the installer that carries that signed uninstaller.
# Certificate and key: SIGN_CERT=cert.pem SIGN_KEY=key.pem, or
# SIGN_PKCS12=signer.p12 (SIGN_PASS_FILE, SIGN_TIMESTAMP optional). Without
# them the files signing/cert.pem and signing/key.pem are used.
SIGNED      := build/signed
SIGN_CERT   ?= $(if $(SIGN_PKCS12),,signing/cert.pem)
SIGN_KEY    ?= $(if $(SIGN_PKCS12),,signing/key.pem)

.PHONY: demo test bench bootstrap sources deps host win32 host-asan fuzz-build fuzz fuzz-coverage sign clean

demo: win32
	scripts/demo.sh

test: host win32 host-asan fuzz-build
	scripts/run-tests.sh

fuzz: fuzz-build
	scripts/run-fuzz.sh $(FUZZ_SECONDS)

# What the fuzz corpora reach of each parser (llvm-cov report).
fuzz-coverage: sources
	scripts/fuzz-coverage.sh

bench: host win32
	scripts/bench.sh

bootstrap:
	@scripts/bootstrap-packages.sh

# The LZMA SDK's decoder source, which every build compiles itself.
sources: bootstrap
	@scripts/build-deps.sh sources

deps: sources
	@scripts/build-deps.sh

host: sources
	@[ -f $(HOST_BUILD)/build.ninja ] || cmake -S . -B $(HOST_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(HOST_BUILD)

host-asan: sources
	@[ -f $(ASAN_BUILD)/build.ninja ] || cmake -S . -B $(ASAN_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_FLAGS="$(SANITIZE)" -DCMAKE_C_FLAGS="$(SANITIZE)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$(SANITIZE)" >/dev/null
	@cmake --build $(ASAN_BUILD)

fuzz-build: sources
	@[ -f $(FUZZ_BUILD)/build.ninja ] || cmake -S fuzz -B $(FUZZ_BUILD) $(CMAKE_GEN) \
	  -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_C_COMPILER=clang-14 >/dev/null
	@cmake --build $(FUZZ_BUILD)

# The Windows build runs the host tools (package builder, stamping tool).
win32: deps host
	@[ -f $(WIN32_BUILD)/build.ninja ] || cmake -S . -B $(WIN32_BUILD) $(CMAKE_GEN) \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=Release \
	  -DHOST_TOOLS_DIR=$(CURDIR)/$(HOST_BUILD)/tools >/dev/null
	@cmake -S . -B $(WIN32_BUILD) -DHOST_TOOLS_DIR=$(CURDIR)/$(HOST_BUILD)/tools >/dev/null
	@cmake --build $(WIN32_BUILD)

# Stamping is part of the Windows build; signing comes after it (and builds
# the installer once more, around the signed uninstaller).
sign: win32
	@SIGN_CERT="$(SIGN_CERT)" SIGN_KEY="$(SIGN_KEY)" SIGN_PKCS12="$(SIGN_PKCS12)" \
	  SIGN_PASS_FILE="$(SIGN_PASS_FILE)" SIGN_TIMESTAMP="$(SIGN_TIMESTAMP)" \
	  VANTREL_STAMP=$(CURDIR)/$(HOST_BUILD)/tools/vantrel-stamp \
	  scripts/sign.sh --build $(WIN32_BUILD) $(SIGNED)

clean:
	rm -rf build
