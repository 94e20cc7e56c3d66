"""Asks the programs that read XDG autostart entries what they make of one entry.

Usage: autostart_consumers.py ENTRY PROGRAM RECORD

ENTRY is the autostart file, in CONFIG_HOME/autostart; PROGRAM is the path its
Exec line should start, a script that writes "$0" to RECORD when it runs.
Prints one line per reader, "<reader>: ok" or "<reader>: <what went wrong>":

- desktop-file-validate: the file follows the Desktop Entry rules;
- glib: GLib loads the entry (Gio.DesktopAppInfo) and launching it runs PROGRAM;
- systemd: systemd's autostart generator turns it into a user service, and
  systemd-analyze accepts that unit, whose ExecStart names an executable file.

Needs Debian's /usr/bin/python3 (python3-gi), desktop-file-utils and systemd.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio  # noqa: E402

GENERATOR = "/usr/lib/systemd/user-generators/systemd-xdg-autostart-generator"


def validate(entry):
    done = subprocess.run(["desktop-file-validate", entry], capture_output=True, text=True)
    said = (done.stdout + done.stderr).strip()
    return "ok" if done.returncode == 0 and not said else f"status {done.returncode}: {said}"


def glib(entry, program, record):
    try:
        info = Gio.DesktopAppInfo.new_from_filename(entry)
    except TypeError:  # the constructor returned NULL
        info = None
    if info is None:
        return "refused the entry"
    if os.path.exists(record):
        os.unlink(record)
    info.launch([], None)
    for _ in range(500):
        if os.path.exists(record):
            with open(record, encoding="utf-8", errors="surrogateescape") as f:
                ran = f.read().rstrip("\n")
            if ran:
                return "ok" if ran == program else f"ran {ran!r}"
        time.sleep(0.01)
    return "launching ran nothing"


def systemd(entry):
    config_home = os.path.dirname(os.path.dirname(entry))
    entry_id = os.path.basename(entry)[: -len(".desktop")]
    with tempfile.TemporaryDirectory() as out:
        env = dict(os.environ, XDG_CONFIG_HOME=config_home, XDG_CONFIG_DIRS="/nonexistent")
        done = subprocess.run([GENERATOR, out, out, out], capture_output=True, text=True, env=env)
        unit = os.path.join(out, f"app-{entry_id}@autostart.service")
        if done.returncode != 0 or not os.path.exists(unit):
            return f"no service: {done.stderr.strip()}"
        with open(unit, encoding="utf-8") as f:
            if not any(line.startswith("ExecStart=") for line in f):
                return "a service without ExecStart"
        # A name of its own: a copy named like a template instance would be read as one.
        checked = os.path.join(out, "checked", "autostart-check.service")
        os.makedirs(os.path.dirname(checked))
        shutil.copy(unit, checked)
        verify = subprocess.run(["systemd-analyze", "verify", "--man=no", checked], capture_output=True, text=True)
        if verify.returncode != 0:
            lines = [line for line in verify.stderr.splitlines() if "autostart-check.service" in line]
            return "refused the service: " + " / ".join(lines)
    return "ok"


def main():
    entry, program, record = sys.argv[1:4]
    print("desktop-file-validate:", validate(entry))
    print("glib:", glib(entry, program, record))
    print("systemd:", systemd(entry))


if __name__ == "__main__":
    main()
