# The two commands of the README: `make demo` and `make test`.
BUILD := build
SANITIZE_BUILD := build-sanitize
FUZZ_BUILD := build-fuzz
CLANG_BUILD := build-clang
WINDOWS_BUILD := build-windows
WINDOWS_TEST_BUILD := build-windows-tests
MINGW_TOOLCHAIN := cmake/mingw-w64-x86_64.cmake
VERSION := $(shell grep -o 'orbiconf VERSION [0-9.]*' CMakeLists.txt | head -n 1 | cut -d' ' -f3)
# Seconds each fuzz target runs: FUZZ_SECONDS for `make fuzz`, FUZZ_SMOKE_SECONDS in `make test`.
FUZZ_SECONDS ?= 300
FUZZ_SMOKE_SECONDS ?= 15
JOBS := $(shell nproc 2>/dev/null || echo 2)

.PHONY: all build demo test deps bench power-cuts format format-check tidy clang-test clean release install uninstall deb fuzz \\
	fuzz-build windows windows-zip windows-test

all: build

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORBICONF_TESTS=OFF
	cmake --build $(BUILD) -j $(JOBS) --target orbiconf orbiconf-samples

# A fresh demo directory of sample files, and the editor started in it.
demo: build
	rm -rf $(BUILD)/demo
	mkdir -p $(BUILD)/demo
	cd $(BUILD)/demo && ../orbiconf-samples . && exec ../orbiconf --printer impression.prn

deps:
	./tools/install-test-deps.sh

# Every test step takes /dev/null as its input: typed in a terminal, no tool gets that terminal.
test: deps format-check
	./tools/check-layers.sh
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORBICONF_TESTS=ON
	cmake --build $(BUILD) -j $(JOBS)
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) </dev/null
	$(MAKE) tidy
	$(MAKE) clang-test
	cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=Debug -DORBICONF_TESTS=ON -DORBICONF_SANITIZE=ON
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
		ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -j $(JOBS) </dev/null
	$(MAKE) fuzz-build
	ctest --test-dir $(FUZZ_BUILD) --output-on-failure -j $(JOBS) </dev/null
	$(MAKE) windows-test

# The in-process unit tests built with clang as well, unoptimised to stay quick.
clang-test:
	cmake -S . -B $(CLANG_BUILD) -DCMAKE_BUILD_TYPE=Debug -DORBICONF_TESTS=ON \
		-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
	cmake --build $(CLANG_BUILD) -j $(JOBS) --target orbiconf_tests
	XDG_STATE_HOME=$(CURDIR)/$(CLANG_BUILD)/test-state $(CLANG_BUILD)/tests/orbiconf_tests --gtest_brief=1

# The libFuzzer targets of tests/fuzz, built with clang; their tests run each target over
# its seeds and then for FUZZ_SMOKE_SECONDS.
fuzz-build:
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORBICONF_FUZZ=ON \
		-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
		-DORBICONF_FUZZ_SMOKE_SECONDS=$(FUZZ_SMOKE_SECONDS)
	cmake --build $(FUZZ_BUILD) -j $(JOBS)

# Every fuzz target at once for FUZZ_SECONDS; corpora in build-fuzz/corpus, inputs that
# break a target in build-fuzz/artifacts.
fuzz: deps fuzz-build
	./tools/run-fuzz.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

bench:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORBICONF_TESTS=ON
	cmake --build $(BUILD) -j $(JOBS)
	./bench/run.sh $(BUILD)

# The long sweeps of power cuts on FAT: the kernel's vfat in virtual machines, cut before
# every write of every step in every cache mode on FAT12, 16 and 32 (POWER_CUT_JOBS machines
# at once), then the fusefat daemon killed at each of its writes; each prints its table.
POWER_CUT_JOBS ?= 6
power-cuts:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORBICONF_TESTS=ON
	cmake --build $(BUILD) -j $(JOBS) --target orbiconf orbiconf-static orbiconf-samples
	status=0; \
	POWER_CUT_JOBS=$(POWER_CUT_JOBS) sh tests/fat/power_cut_test.sh $(BUILD)/tests/orbiconf-static \
		$(BUILD)/orbiconf-samples sweep || status=1; \
	sh tests/fat/fusefat_kill_test.sh $(BUILD)/orbiconf $(BUILD)/orbiconf-samples sweep || status=1; \
	exit $$status

# orbiconf.exe for 64-bit Windows, cross-built with MinGW-w64 and linked statically: it
# needs only Windows' own DLLs.
windows:
	cmake -S . -B $(WINDOWS_BUILD) -DCMAKE_TOOLCHAIN_FILE=$(MINGW_TOOLCHAIN) \
		-DCMAKE_BUILD_TYPE=Release -DORBICONF_TESTS=OFF
	cmake --build $(WINDOWS_BUILD) -j $(JOBS) --target orbiconf

# The zip to hand out: the program, the README and the licence, in one folder.
windows-zip: windows
	rm -rf $(WINDOWS_BUILD)/zip $(WINDOWS_BUILD)/orbiconf-$(VERSION)-windows.zip
	mkdir -p $(WINDOWS_BUILD)/zip/orbiconf-$(VERSION)
	cp $(WINDOWS_BUILD)/orbiconf.exe README.md LICENSE $(WINDOWS_BUILD)/zip/orbiconf-$(VERSION)/
	cd $(WINDOWS_BUILD)/zip && zip -q -X -r ../orbiconf-$(VERSION)-windows.zip orbiconf-$(VERSION)
	@echo "$(WINDOWS_BUILD)/orbiconf-$(VERSION)-windows.zip"

# The Windows build's tests under Wine (tools/windows-tests.sh), built as `make windows`
# builds the program; the Linux program of $(BUILD) is the reference they compare with.
windows-test:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORBICONF_TESTS=ON
	cmake --build $(BUILD) -j $(JOBS) --target orbiconf orbiconf-samples
	cmake -S . -B $(WINDOWS_TEST_BUILD) -DCMAKE_TOOLCHAIN_FILE=$(MINGW_TOOLCHAIN) \
		-DCMAKE_BUILD_TYPE=Release -DORBICONF_TESTS=ON
	cmake --build $(WINDOWS_TEST_BUILD) -j $(JOBS)
	./tools/windows-tests.sh $(BUILD) $(WINDOWS_TEST_BUILD) </dev/null

format:
	clang-format -i $$(git ls-files '*.cpp' '*.hpp')

# Fails on any tracked source that `make format` would change.
format-check:
	clang-format --dry-run --Werror $$(git ls-files '*.cpp' '*.hpp')

# The checks of .clang-tidy on every source of src/, with the build's compile commands (the
# Windows sources are not in them: the MinGW build checks those with its warnings). Quiet
# when every file passes.
tidy:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORBICONF_TESTS=ON
	./tools/run-tidy.sh $(BUILD) $(JOBS)

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(RELEASE_BUILD) $(FUZZ_BUILD) $(CLANG_BUILD) $(WINDOWS_BUILD) \\
		$(WINDOWS_TEST_BUILD)

# Installation as Debian tools are installed: PREFIX (default /usr/local) and DESTDIR are
# honoured. The release tree builds only the program and its manual page.
PREFIX ?= /usr/local
RELEASE_BUILD := build-release

release:
	cmake -S . -B $(RELEASE_BUILD) -DCMAKE_BUILD_TYPE=Release -DORBICONF_TESTS=OFF \
		-DCMAKE_INSTALL_PREFIX=$(PREFIX)
	cmake --build $(RELEASE_BUILD) -j $(JOBS) --target orbiconf orbiconf_docs

install: release
	DESTDIR="$(DESTDIR)" cmake --install $(RELEASE_BUILD) --prefix "$(PREFIX)" --strip

# Removes what `make install` puts there, file by file, as listed by a staged install.
uninstall: release
	rm -rf $(RELEASE_BUILD)/uninstall-stage
	DESTDIR="$(CURDIR)/$(RELEASE_BUILD)/uninstall-stage" cmake --install $(RELEASE_BUILD) \
		--prefix "$(PREFIX)" >/dev/null
	cd "$(RELEASE_BUILD)/uninstall-stage$(PREFIX)" && find . ! -type d | while read -r f; do \
		rm -fv "$(DESTDIR)$(PREFIX)/$${f#./}"; done
	-rmdir "$(DESTDIR)$(PREFIX)/share/doc/orbiconf" 2>/dev/null
	rm -rf $(RELEASE_BUILD)/uninstall-stage

# The Debian package, in build-release/: orbiconf_VERSION-1_ARCH.deb.
deb: release
	cd $(RELEASE_BUILD) && cpack -G DEB
