#!/usr/bin/python3
"""Fake desktop services on the session bus for the picture-method tests.

Usage: fake_desktop_services.py --record FILE [--xfconf STATE.json] [--plasmashell]
                                [--fail NAME:MESSAGE]

--xfconf owns org.xfce.Xfconf with the channels of STATE.json ({"channel": {"property": value}}) and answers
GetAllProperties, GetProperty and SetProperty as xfconfd does: PropertyNotFound when nothing lies under the asked
property. --plasmashell owns org.kde.plasmashell and takes evaluateScript. Every call is appended to FILE as one JSON
array per line (SetProperty with the value's dbus-python type name, e.g. "String"). --fail makes SetProperty and
evaluateScript answer with that D-Bus error instead. Prints "ready" once the names are owned.
"""
import argparse
import json
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib


class Recorder:
    def __init__(self, path):
        self.path = path

    def __call__(self, *entry):
        with open(self.path, "a", encoding="utf-8") as out:
            out.write(json.dumps(list(entry)) + "\n")


class Failure(dbus.DBusException):
    def __init__(self, name, message):
        super().__init__(message)
        self._dbus_error_name = name


def plain(value):
    """A D-Bus value as plain JSON data."""
    if isinstance(value, (dbus.String, str)):
        return str(value)
    if isinstance(value, dbus.Boolean):
        return bool(value)
    if isinstance(value, (int, dbus.Int32, dbus.UInt32, dbus.Int64, dbus.UInt64)):
        return int(value)
    return repr(value)


class Xfconf(dbus.service.Object):
    def __init__(self, bus, channels, record, fail):
        super().__init__(bus, "/org/xfce/Xfconf")
        self.channels, self.record, self.fail = channels, record, fail

    def not_found(self, channel, prop):
        return Failure("org.xfce.Xfconf.Error.PropertyNotFound",
                       'Property "%s" does not exist on channel "%s"' % (prop, channel))

    @dbus.service.method("org.xfce.Xfconf", in_signature="ss", out_signature="a{sv}")
    def GetAllProperties(self, channel, base):
        self.record("GetAllProperties", channel, base)
        props = self.channels.get(channel, {})
        found = {k: v for k, v in props.items() if k == base or k.startswith(base.rstrip("/") + "/")}
        if not found:
            raise self.not_found(channel, base)
        return dbus.Dictionary(found, signature="sv")

    @dbus.service.method("org.xfce.Xfconf", in_signature="ss", out_signature="v")
    def GetProperty(self, channel, prop):
        self.record("GetProperty", channel, prop)
        props = self.channels.get(channel, {})
        if prop not in props:
            raise self.not_found(channel, prop)
        return props[prop]

    @dbus.service.method("org.xfce.Xfconf", in_signature="ssv", out_signature="")
    def SetProperty(self, channel, prop, value):
        self.record("SetProperty", channel, prop, type(value).__name__, plain(value))
        if self.fail:
            raise Failure(*self.fail)
        self.channels.setdefault(channel, {})[prop] = value


class PlasmaShell(dbus.service.Object):
    def __init__(self, bus, record, fail):
        super().__init__(bus, "/PlasmaShell")
        self.record, self.fail = record, fail

    @dbus.service.method("org.kde.PlasmaShell", in_signature="s", out_signature="")
    def evaluateScript(self, script):
        self.record("evaluateScript", str(script))
        if self.fail:
            raise Failure(*self.fail)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--record", required=True)
    parser.add_argument("--xfconf")
    parser.add_argument("--plasmashell", action="store_true")
    parser.add_argument("--fail")
    args = parser.parse_args()
    fail = tuple(args.fail.split(":", 1)) if args.fail else None
    record = Recorder(args.record)

    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    keep = []
    if args.xfconf is not None:
        with open(args.xfconf, encoding="utf-8") as state:
            channels = json.load(state)
        keep.append(dbus.service.BusName("org.xfce.Xfconf", bus))
        keep.append(Xfconf(bus, channels, record, fail))
    if args.plasmashell:
        keep.append(dbus.service.BusName("org.kde.plasmashell", bus))
        keep.append(PlasmaShell(bus, record, fail))
    print("ready", flush=True)
    GLib.MainLoop().run()


if __name__ == "__main__":
    sys.exit(main())
