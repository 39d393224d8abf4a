"""Starts the simulated devices of one test program from a warm interpreter.

The test program starts this once and asks it over a Unix socket (fd 3) for
each fake: the request carries the fake's arguments, environment and folder,
with its stdin and log as passed descriptors. A forked child runs the fake's
script as __main__ in its own process group; the answer is the child's pid.
When a child ends, its wait status is written to the status file the request
named, which is how the test program sees that it ended. When the test
program goes (end of file on the socket), every child still running is
killed, so nothing outlives it.

Starting a fresh interpreter and importing what a fake needs takes about a
tenth of a CPU-second on a busy machine, and suites start fakes hundreds of
times; a fork of this process takes a few milliseconds.
"""

import os
import signal
import socket
import sys

# What the fakes import, loaded once here so that every child has it.
import argparse  # noqa: F401
import base64  # noqa: F401
import copy  # noqa: F401
import datetime  # noqa: F401
import gzip  # noqa: F401
import hashlib  # noqa: F401
import http.server  # noqa: F401
import json  # noqa: F401
import re  # noqa: F401
import secrets  # noqa: F401
import select
import shutil  # noqa: F401
import socketserver  # noqa: F401
import ssl  # noqa: F401
import struct  # noqa: F401
import subprocess  # noqa: F401
import tempfile  # noqa: F401
import threading  # noqa: F401
import time  # noqa: F401
import traceback
import urllib.parse  # noqa: F401
import uuid  # noqa: F401
import xml.etree.ElementTree  # noqa: F401
import zlib  # noqa: F401

compiled = {}
children = {}  # pid -> status file


def code_of(script):
    stamp = os.stat(script).st_mtime_ns
    cached = compiled.get(script)
    if cached is None or cached[0] != stamp:
        with open(script, "rb") as f:
            cached = (stamp, compile(f.read(), script, "exec"))
        compiled[script] = cached
    return cached[1]


def run_child(control, wakeup, argv, env, folder, stdin_fd, log_fd, code):
    os.setpgid(0, 0)
    for sig in (signal.SIGCHLD, signal.SIGTERM, signal.SIGHUP):
        signal.signal(sig, signal.SIG_DFL)
    signal.signal(signal.SIGINT, signal.default_int_handler)
    signal.set_wakeup_fd(-1)
    control.close()
    for fd in wakeup:
        os.close(fd)
    os.dup2(stdin_fd, 0)
    os.dup2(log_fd, 1)
    os.dup2(log_fd, 2)
    os.close(stdin_fd)
    os.close(log_fd)
    os.chdir(folder)
    os.environ.clear()
    os.environ.update(env)
    script = argv[1]
    sys.argv = argv[1:]
    sys.path[0] = os.path.dirname(os.path.abspath(script))
    scope = {"__name__": "__main__", "__file__": script, "__builtins__": __builtins__}
    status = 0
    try:
        exec(code, scope)
    except SystemExit as e:
        status = e.code
    except BaseException:  # noqa: B902 - what a fake raised goes to its log, as python3 would print it
        traceback.print_exc()
        status = 1
    # Leaves through the interpreter's own exit, which waits for the fake's threads.
    sys.exit(status)


def reap():
    while children:
        try:
            pid, status = os.waitpid(-1, os.WNOHANG)
        except ChildProcessError:
            return
        if pid == 0:
            return
        path = children.pop(pid, None)
        if path:
            with open(path + ".tmp", "w") as f:
                f.write(str(status))
            os.replace(path + ".tmp", path)


def serve():
    control = socket.socket(fileno=3)
    wakeup = os.pipe()
    os.set_blocking(wakeup[1], False)
    os.set_blocking(wakeup[0], False)
    signal.set_wakeup_fd(wakeup[1])
    signal.signal(signal.SIGCHLD, lambda *_: None)
    while True:
        ready, _, _ = select.select([control, wakeup[0]], [], [])
        if wakeup[0] in ready:
            try:
                os.read(wakeup[0], 512)
            except BlockingIOError:
                pass
            reap()
        if control not in ready:
            continue
        message, fds, _, _ = socket.recv_fds(control, 1 << 20, 2)
        if not message:
            break
        fields = message.decode("utf-8", "surrogateescape").split("\0")
        count = int(fields[0])
        argv = fields[1 : 1 + count]
        env_count = int(fields[1 + count])
        env_lines = fields[2 + count : 2 + count + env_count]
        folder, status_path = fields[2 + count + env_count : 4 + count + env_count]
        env = dict(line.split("=", 1) for line in env_lines if "=" in line)
        try:
            code = code_of(argv[1])
        except Exception as e:  # noqa: B902 - told to the test program, which then starts it the usual way
            for fd in fds:
                os.close(fd)
            control.send(("error " + str(e)).encode())
            continue
        sys.stdout.flush()
        sys.stderr.flush()
        pid = os.fork()
        if pid == 0:
            run_child(control, wakeup, argv, env, folder, fds[0], fds[1], code)
        try:
            os.setpgid(pid, pid)
        except OSError:
            pass  # the child got there first
        children[pid] = status_path
        for fd in fds:
            os.close(fd)
        control.send(str(pid).encode())
    for pid in list(children):
        try:
            os.killpg(pid, signal.SIGKILL)
        except OSError:
            pass


if __name__ == "__main__":
    serve()
