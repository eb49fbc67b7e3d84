#!/usr/bin/env python3
"""mpv's exact frame step, the peer of a Find Frame tick: the time from asking mpv (over its
JSON IPC) for the next or the previous frame until it reports the new frame's number.

    mpv_step.py DISC_FOLDER [STEPS]

Prints the median and p99 of forward ("frame-step") and backward ("frame-back-step") steps
from 4 s into title 1, mpv decoding video with no output (--vo=null), as our StepOnly does.
"""
import json
import os
import socket
import subprocess
import sys
import tempfile
import time


def main():
    disc = sys.argv[1]
    steps = int(sys.argv[2]) if len(sys.argv) > 2 else 100
    folder = tempfile.mkdtemp()
    path = os.path.join(folder, "mpv.sock")
    mpv = subprocess.Popen(
        ["mpv", "--no-config", "--really-quiet", "--pause", "--vo=null", "--ao=null", "--hr-seek=yes",
         "--start=4", f"--dvd-device={disc}", f"--input-ipc-server={path}", "dvd://0"],
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        for _ in range(200):
            if os.path.exists(path):
                break
            time.sleep(0.05)
        sock = socket.socket(socket.AF_UNIX)
        sock.connect(path)
        sock.settimeout(0.5)
        pending = b""

        def messages(deadline):
            nonlocal pending
            while time.monotonic() < deadline:
                while b"\n" in pending:
                    line, pending = pending.split(b"\n", 1)
                    yield json.loads(line)
                try:
                    pending += sock.recv(65536)
                except (TimeoutError, socket.timeout):
                    pass

        def send(*command):
            sock.sendall((json.dumps({"command": list(command)}) + "\n").encode())

        send("observe_property", 1, "time-pos")
        frame = None

        def next_frame(timeout=10.0):
            nonlocal frame
            for message in messages(time.monotonic() + timeout):
                if message.get("event") == "property-change" and message.get("data") is not None \
                        and message["data"] != frame:
                    frame = message["data"]
                    return True
            return False

        # A paused mpv reports no frame number until it has stepped once.
        send("frame-step")
        next_frame(20.0)
        time.sleep(1.0)
        for name in ("frame-step", "frame-back-step"):
            times = []
            for _ in range(steps):
                start = time.monotonic()
                send(name)
                if not next_frame():
                    print(f"mpv {name}: no new frame within 10 s after {len(times)} steps (at {frame} s)")
                    break
                times.append((time.monotonic() - start) * 1000.0)
            times.sort()
            if times:
                print(f"mpv {name}: {len(times)} steps, median {times[len(times) // 2]:.2f} ms, "
                      f"p99 {times[min(len(times) - 1, len(times) * 99 // 100)]:.2f} ms, last time {frame:.3f} s")
            else:
                print(f"mpv {name}: no step completed")
        send("quit")
    finally:
        try:
            mpv.wait(timeout=5)
        except subprocess.TimeoutExpired:
            mpv.kill()


if __name__ == "__main__":
    main()
