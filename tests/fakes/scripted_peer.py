"""What the scripted TCP peers share: their arguments, the listening socket, one
thread per connection, and the actions every script knows.

A peer prints "listening <port>" once bound; the tests wait for that line.
"""

import argparse
import json
import os
import socket
import threading
import time


def parse_args():
    p = argparse.ArgumentParser()
    p.add_argument("--bind", default="127.0.0.1")
    p.add_argument("--record", required=True)
    p.add_argument("--script", required=True)
    return p.parse_args()


def load_script(path):
    with open(path, "r", encoding="utf-8") as f:
        return json.load(f)


def listen(bind, port=0, backlog=16):
    """A bound, listening socket; announces its port."""
    family = socket.AF_INET6 if ":" in bind else socket.AF_INET
    listener = socket.socket(family, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind((bind, port))
    listener.listen(backlog)
    print("listening %d" % listener.getsockname()[1], flush=True)
    return listener


def close_quietly(sock):
    try:
        sock.close()
    except OSError:
        pass


def serve_forever(listener, serve):
    """Runs serve(sock, n) for connection n (from 1) on its own thread; a
    connection that fails or ends is closed."""

    def run(sock, n):
        try:
            serve(sock, n)
        except OSError:
            pass
        finally:
            close_quietly(sock)

    n = 0
    while True:
        sock, _ = listener.accept()
        n += 1
        threading.Thread(target=run, args=(sock, n), daemon=True).start()


def main(serve, backlog=16):
    """The whole peer: serve(sock, n, record folder, script) for each connection."""
    args = parse_args()
    script = load_script(args.script)
    listener = listen(args.bind, backlog=backlog)
    serve_forever(listener, lambda sock, n: serve(sock, n, args.record, script))


# How long {"wait_for": name} waits for the test; the test ends the peer long before.
RELEASE_BOUND_S = 600


def wait_for_file(path):
    """True once path exists; False after RELEASE_BOUND_S."""
    end = time.monotonic() + RELEASE_BOUND_S
    while not os.path.exists(path):
        if time.monotonic() > end:
            return False
        time.sleep(0.01)
    return True


def run_actions(sock, actions, build, close=None, folder=None):
    """Sends the actions: {"delay_ms": n}, {"close": true}, {"raw": "hex"} and
    {"wait_for": name} (holds the rest back until the test makes the file name in
    folder) here, any other through build(action) -> bytes. False once an action
    closed the connection (close(sock), or sock.close() by default) or a release
    never came."""
    for a in actions or []:
        if "delay_ms" in a:
            time.sleep(a["delay_ms"] / 1000.0)
            continue
        if "wait_for" in a:
            if not wait_for_file(os.path.join(folder, a["wait_for"])):
                return False
            continue
        if a.get("close"):
            (close or socket.socket.close)(sock)
            return False
        sock.sendall(bytes.fromhex(a["raw"]) if "raw" in a else build(a))
    return True
