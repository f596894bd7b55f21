# The front door: `make run` and `make test` set up a fresh machine, build and run.
SHELL := /bin/bash
JOBS ?= $(shell nproc)
X64 := build/x64
X86 := build/x86

.PHONY: all setup build build-x64 build-x86 program-x64 test run bench dist clean

all: build

setup:
	@bash scripts/setup.sh

$(X64)/CMakeCache.txt: | setup
	cmake -S . -B $(X64) -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-x86_64.cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo

$(X86)/CMakeCache.txt: | setup
	cmake -S . -B $(X86) -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-i686.cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNWICK_TESTS=OFF

build-x64: setup $(X64)/CMakeCache.txt
	cmake --build $(X64) -j $(JOBS)

build-x86: setup $(X86)/CMakeCache.txt
	cmake --build $(X86) -j $(JOBS)

build: build-x64 build-x86

# The program folder: the program, lua51.dll, ffmpeg.exe, data\ and lang\.
program-x64: build-x64
	@bash scripts/assemble.sh $(X64) x64 build/program-x64

# The suites run in one Wine session, started before ctest with its output detached (see
# scripts/wine-session.sh). No test is run twice: a test that fails now and then is fixed.
test: build
	@bash scripts/wine-prefix.sh --fresh-server
	cd $(X64) && ../../scripts/with-display.sh ../../scripts/wine-session.sh bin/winesessionholder.exe \
	    ctest --output-on-failure -j $(JOBS) --timeout 900

run: program-x64
	@bash scripts/wine-prefix.sh
	@bash scripts/run.sh build/program-x64

# A portable zip of the program folder for each target, with the user guide, ffmpeg's notice, the
# licence texts of its parts and the list of its sources. The 32-bit converter is built only here.
dist: build
	@bash scripts/ffmpeg/build.sh x86
	@set -e; for arch in x64 x86; do \
	    folder=build/dist/Tarnwick-$$arch; rm -rf $$folder build/dist/Tarnwick-$$arch.zip; \
	    bash scripts/assemble.sh build/$$arch $$arch $$folder; \
	    cp src/ui/dist/README.txt scripts/ffmpeg/FFMPEG-NOTICE.txt $$folder/; \
	    cp -r .deps/ffmpeg/$$arch/licenses $$folder/ffmpeg-licenses; \
	    triple=$$([ $$arch = x64 ] && echo x86_64 || echo i686)-w64-mingw32; \
	    $$triple-strip $$folder/Tarnwick.exe $$folder/lua51.dll; \
	    (cd build/dist && zip -qr Tarnwick-$$arch.zip Tarnwick-$$arch); \
	    echo "dist: build/dist/Tarnwick-$$arch.zip"; \
	done

bench: build-x64
	@bash scripts/wine-prefix.sh
	@bash scripts/bench.sh $(X64)

clean:
	rm -rf build
