# `make demo`: the app against the local sample service (docs/demo.md). On Linux a headless desktop
# with the app's icon in a panel, and two screenshots in build-demo/screenshots/; on macOS, and with
# DEMO_CONSOLE=1 on Linux, the app in the foreground with its menu on the terminal.
#   make demo DEMO_FEED=china                         the desktop demo chooses the China feed
#   make demo DEMO_CONSOLE=1 DEMO_FAKE_SETTER=1       the terminal demo with a fake desktop setter
#   make demo WINDOWS=1                               the Windows edition under wine, with screenshots
#                                                     in build-demo-windows/screenshots/
DEMO_PORT ?= 47614
DEMO_ROTATE ?= 60
DEMO_CONSOLE ?= 0
DEMO_FEED ?= global
DEMO_FAKE_SETTER ?= 0
# Where tools/demo.sh and tools/demo_windows.sh build (their DEMO_BUILD_DIR defaults).
BUILD_DIRS += build-demo build-demo-windows

.PHONY: demo

ifeq ($(WINDOWS),1)
demo:
	@./tools/install-deps.sh windows
	DEMO_PORT=$(DEMO_PORT) DEMO_ROTATE=$(DEMO_ROTATE) JOBS=$(JOBS) ./tools/demo_windows.sh
else
demo: deps
	DEMO_PORT=$(DEMO_PORT) DEMO_ROTATE=$(DEMO_ROTATE) DEMO_CONSOLE=$(DEMO_CONSOLE) DEMO_FEED=$(DEMO_FEED) \
		DEMO_FAKE_SETTER=$(DEMO_FAKE_SETTER) JOBS=$(JOBS) ./tools/demo.sh
endif
