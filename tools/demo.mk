# `make demo`: the app against the local sample service, menu on the terminal (docs/demo.md).
#   make demo DEMO_FAKE_SETTER=1    with a fake osascript, so the whole road shows on Linux
DEMO_PORT ?= 47614
DEMO_ROTATE ?= 60
DEMO_FAKE_SETTER ?= 0

.PHONY: demo

demo: deps
	DEMO_PORT=$(DEMO_PORT) DEMO_ROTATE=$(DEMO_ROTATE) DEMO_FAKE_SETTER=$(DEMO_FAKE_SETTER) JOBS=$(JOBS) \
		./tools/demo.sh
