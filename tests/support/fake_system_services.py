#!/usr/bin/python3
"""Stand-ins for logind and NetworkManager on a test's own system bus.

Usage: fake_system_services.py BUS_ADDRESS

Owns org.freedesktop.login1 and org.freedesktop.NetworkManager on the bus at BUS_ADDRESS and prints "ready". The
test makes them speak through the method Emit(s) of the object /ombrel/test (interface org.ombrel.Test), called on
either name:
  "sleep true" / "sleep false"  logind's PrepareForSleep(b)
  "state N"                     NetworkManager's State becomes N: StateChanged(u) and PropertiesChanged
Each signal is sent by the owner of the names, as the real services send theirs.
"""
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

LOGIND = "org.freedesktop.login1"
NM = "org.freedesktop.NetworkManager"


class Logind(dbus.service.Object):
    @dbus.service.signal("org.freedesktop.login1.Manager", signature="b")
    def PrepareForSleep(self, start):
        pass


class NetworkManager(dbus.service.Object):
    @dbus.service.signal(NM, signature="u")
    def StateChanged(self, state):
        pass

    @dbus.service.signal("org.freedesktop.DBus.Properties", signature="sa{sv}as")
    def PropertiesChanged(self, interface, changed, invalidated):
        pass


class Control(dbus.service.Object):
    def __init__(self, bus, logind, nm):
        super().__init__(bus, "/ombrel/test")
        self.logind = logind
        self.nm = nm

    @dbus.service.method("org.ombrel.Test", in_signature="s")
    def Emit(self, command):
        what, value = command.split()
        if what == "sleep":
            self.logind.PrepareForSleep(value == "true")
        elif what == "state":
            state = dbus.UInt32(int(value))
            self.nm.StateChanged(state)
            self.nm.PropertiesChanged(NM, {"State": state, "Connectivity": dbus.UInt32(4)}, [])
        else:
            raise ValueError(command)


def main():
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.bus.BusConnection(sys.argv[1])
    names = [dbus.service.BusName(name, bus) for name in (LOGIND, NM)]
    logind = Logind(bus, "/org/freedesktop/login1")
    nm = NetworkManager(bus, "/org/freedesktop/NetworkManager")
    Control(bus, logind, nm)
    print("ready", flush=True)
    GLib.MainLoop().run()
    del names  # owned while the loop runs


if __name__ == "__main__":
    main()
