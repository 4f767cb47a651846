#!/usr/bin/env python3
"""A file chooser portal of the test's own on its private session bus: org.freedesktop.portal.Desktop with
org.freedesktop.portal.FileChooser's OpenFile, which returns its request's handle and answers in that request's
org.freedesktop.portal.Request.Response signal, as the portal documents it.

Usage: fake_portal.py ANSWERS LOG READY. ANSWERS holds one answer a line for the calls in order: "ok PATH"
(the folder as a file: URI), "cancel", or "fail" (response 2); past its end every call is cancelled. Each call
is logged to LOG as a JSON line; READY is written once the name is ours."""
import json
import sys
import urllib.parse

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

INTERFACE = """
<node>
  <interface name="org.freedesktop.portal.FileChooser">
    <method name="OpenFile">
      <arg type="s" name="parent_window" direction="in"/>
      <arg type="s" name="title" direction="in"/>
      <arg type="a{sv}" name="options" direction="in"/>
      <arg type="o" name="handle" direction="out"/>
    </method>
    <property name="version" type="u" access="read"/>
  </interface>
</node>
"""

answers_path, log_path, ready_path = sys.argv[1:4]
with open(answers_path) as f:
    answers = [line.strip() for line in f if line.strip()]
calls = 0


def on_call(connection, sender, path, interface, method, parameters, invocation):
    global calls
    parent, title, options = parameters.unpack()
    answer = answers[calls] if calls < len(answers) else "cancel"
    calls += 1
    with open(log_path, "a") as log:
        log.write(json.dumps({"parent": parent, "title": title, "options": options, "sender": sender}) + "\n")
    token = options.get("handle_token", "t%d" % calls)
    handle = "/org/freedesktop/portal/desktop/request/%s/%s" % (sender[1:].replace(".", "_"), token)
    invocation.return_value(GLib.Variant("(o)", (handle,)))
    if answer.startswith("ok "):
        uri = "file://" + urllib.parse.quote(answer[3:])
        response = (0, {"uris": GLib.Variant("as", [uri])})
    else:
        response = (1 if answer == "cancel" else 2, {})

    def respond():
        connection.emit_signal(sender, handle, "org.freedesktop.portal.Request", "Response",
                               GLib.Variant("(ua{sv})", response))
        return False

    GLib.timeout_add(50, respond)


def on_property(connection, sender, path, interface, name):
    return GLib.Variant("u", 3)


def on_bus(connection, name):
    node = Gio.DBusNodeInfo.new_for_xml(INTERFACE)
    connection.register_object("/org/freedesktop/portal/desktop", node.interfaces[0], on_call, on_property, None)


def on_name(connection, name):
    with open(ready_path, "w") as f:
        f.write("ready\n")


Gio.bus_own_name(Gio.BusType.SESSION, "org.freedesktop.portal.Desktop", Gio.BusNameOwnerFlags.NONE, on_bus,
                 on_name, lambda *a: sys.exit("the portal's name is taken"))
GLib.MainLoop().run()
