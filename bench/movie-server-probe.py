#!/usr/bin/env python3
"""Probes the movie windows' loopback server from outside, as any local
process (or a page in a content pane) could, and reports the program's peak
memory for each kind of request.

  bench/movie-server-probe.py BUILD_DIR [CASE...]

Each case starts a fresh `BUILD_DIR/tests/app/WindowViewer movie` (a movie
window of the real program, under Xvfb when no display is set; copied into a
folder of its own beside links to the program's Flash/ and ruffle/, where it
finds them as the program does), finds the
server's port among the process's listening sockets, runs the case, and
prints the resident memory before, at its peak (VmHWM) and 15 s after the
case's clients closed, how long the server kept the connections, and what it
answered. Cases: post-1gib, get-body-512mib, endless-header, fetch-posts,
idle-1000, slowloris-1000, and for the answers' own memory and time:
  pipelined-100    one connection with 100 pipelined GETs of the player's
                   .wasm that never reads
  pipelined-32x10  32 such connections with 10 GETs each
  slow-reader      one GET of the .wasm read steadily at 512 KiB/s, longer
                   than the server's 10 s timeout
  upgrade          a WebSocket handshake: how many answers come back
  userinfo         an absolute-form target http://127.0.0.1:PORT@other.example/
(all when none is named).
"""

import os
import re
import resource
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

MIB = 1 << 20
CHUNK = b"x" * MIB


def memory_kib(pid, field):
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    return 0


def listening_port(pid, deadline):
    """The TCP port the process listens on at 127.0.0.1 (its socket inodes
    matched against /proc/net/tcp)."""
    while time.time() < deadline:
        inodes = set()
        for fd in os.listdir("/proc/%d/fd" % pid):
            try:
                target = os.readlink("/proc/%d/fd/%s" % (pid, fd))
            except OSError:
                continue
            match = re.match(r"socket:\[(\d+)\]", target)
            if match:
                inodes.add(match.group(1))
        with open("/proc/net/tcp") as table:
            for line in table.readlines()[1:]:
                fields = line.split()
                local, state, inode = fields[1], fields[3], fields[9]
                if state == "0A" and inode in inodes and local.startswith("0100007F:"):
                    return int(local.split(":")[1], 16)
        time.sleep(0.2)
    raise RuntimeError("the movie server did not start")


def descendant_named(root, name):
    """The pid of a process named name, root itself or among its descendants
    (the viewer is root when a display is set, Xvfb's child when not), or
    None."""
    parents = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open("/proc/%s/stat" % entry) as stat:
                    fields = stat.read().rsplit(")", 1)[1].split()
                with open("/proc/%s/comm" % entry) as comm:
                    parents[int(entry)] = (int(fields[1]), comm.read().strip())
            except OSError:
                continue
    for pid, (parent, comm) in parents.items():
        if comm != name:
            continue
        if pid == root:
            return pid
        while parent > 1:
            if parent == root:
                return pid
            parent = parents.get(parent, (0, ""))[0]
    return None


def connect(port):
    s = socket.create_connection(("127.0.0.1", port), timeout=5)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_SNDBUF, 1 << 20)
    return s


def answer_of(s, wait=2.0):
    """The status line the server sent, or how the connection ended."""
    s.settimeout(wait)
    try:
        data = s.recv(4096)
    except socket.timeout:
        return "no answer"
    except ConnectionResetError:
        return "reset"
    if not data:
        return "closed"
    return data.split(b"\r\n", 1)[0].decode("latin-1")


def send_body(port, head, total, seconds):
    """Sends head, then up to total bytes; returns bytes sent and the answer."""
    s = connect(port)
    s.sendall(head)
    sent, start = 0, time.time()
    try:
        while sent < total and time.time() - start < seconds:
            s.settimeout(5)
            sent += s.send(CHUNK[: min(len(CHUNK), total - sent)])
    except (BrokenPipeError, ConnectionResetError, socket.timeout):
        pass
    result = answer_of(s)
    s.close()
    return sent, result


def open_many(port, count, trickle, seconds):
    """count connections, each silent or sending one byte of a head a second;
    returns how many the server still keeps open after seconds."""
    sockets = []
    for _ in range(count):
        try:
            sockets.append(connect(port))
        except OSError:
            break
    head = b"GET /Flash/tudi.swf HTTP/1.1\r\nX-Slow: " + b"a" * 10000
    start, at = time.time(), 0
    while time.time() - start < seconds:
        if trickle:
            for s in sockets:
                try:
                    s.send(head[at:at + 1])
                except OSError:
                    pass
            at += 1
        time.sleep(1)
    still, answered = 0, 0
    for s in sockets:
        s.setblocking(False)
        got = False
        try:
            # An answer (a refusal) is read past; the end of the stream or a
            # reset means the server closed the connection.
            while True:
                data = s.recv(65536)
                if not data:
                    break
                got = True
        except BlockingIOError:
            still += 1
        except OSError:
            pass
        answered += got
        s.close()
    return "%d of %d connections still open after %d s, %d answered" % (still, len(sockets), seconds, answered)


def wasm_path(build):
    names = sorted(name for name in os.listdir(os.path.join(build, "bin/ruffle")) if name.endswith(".wasm"))
    return "/ruffle/" + names[0]


def pipelined(port, path, connections, requests, seconds):
    """connections clients each sending requests pipelined GETs of path and
    reading nothing for seconds; then they close."""
    host = b"Host: 127.0.0.1:%d\r\n" % port
    get = b"GET " + path.encode() + b" HTTP/1.1\r\n" + host + b"\r\n"
    sockets = []
    for _ in range(connections):
        s = socket.create_connection(("127.0.0.1", port), timeout=5)
        s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 64 << 10)
        s.setblocking(False)
        sockets.append([s, get * requests])
    start = time.time()
    while time.time() - start < seconds:
        for entry in sockets:
            if entry[1]:
                try:
                    entry[1] = entry[1][entry[0].send(entry[1]):]
                except (BlockingIOError, OSError):
                    pass
        time.sleep(0.1)
    still = 0
    for s, _ in sockets:
        try:
            s.recv(1, socket.MSG_PEEK)
            still += 1
        except BlockingIOError:
            still += 1
        except OSError:
            pass
        s.close()
    return "%d of %d connections still open after %d s" % (still, connections, seconds)


def slow_reader(port, path, rate):
    s = socket.create_connection(("127.0.0.1", port), timeout=30)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 64 << 10)
    s.sendall(b"GET " + path.encode() + b" HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nConnection: close\r\n\r\n" % port)
    received, start, length, raw = 0, time.time(), None, b""
    try:
        while True:
            data = s.recv(rate // 10)
            if not data:
                break
            received += len(data)
            if length is None:
                raw += data
                end = raw.find(b"\r\n\r\n")
                if end >= 0:
                    match = re.search(rb"(?i)content-length: *(\d+)", raw[:end])
                    length = int(match.group(1)) + end + 4 if match else -1
            time.sleep(0.1)
    except OSError as error:
        s.close()
        return "cut after %.1f s: %.1f of %.1f MiB (%s)" % (time.time() - start, received / MIB, (length or 0) / MIB,
                                                             error.__class__.__name__)
    s.close()
    return "%s after %.1f s: %.1f of %.1f MiB" % ("whole" if received == length else "cut", time.time() - start,
                                                  received / MIB, (length or 0) / MIB)


def upgrade(port):
    s = socket.create_connection(("127.0.0.1", port), timeout=5)
    s.sendall(b"GET /Flash/tudi.swf HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nConnection: Upgrade\r\nUpgrade: websocket\r\n"
              b"Sec-WebSocket-Version: 13\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n" % port)
    raw = b""
    s.settimeout(3)
    try:
        while True:
            data = s.recv(65536)
            if not data:
                break
            raw += data
    except OSError:
        pass
    s.close()
    statuses = re.findall(rb"HTTP/1\.1 (\d{3})", raw)
    return "%d answer(s): %s" % (len(statuses), ", ".join(status.decode() for status in statuses))


def run_case(name, port, build):
    host = b"Host: 127.0.0.1:%d\r\n" % port
    if name == "post-1gib":
        sent, result = send_body(port, b"POST /Flash/tudi.swf HTTP/1.1\r\n" + host +
                                 b"Content-Length: %d\r\n\r\n" % (1 << 30), 1 << 30, 60)
        return "%d MiB sent, answer: %s" % (sent // MIB, result)
    if name == "get-body-512mib":
        sent, result = send_body(port, b"GET /Flash/paifo.swf HTTP/1.1\r\n" + host +
                                 b"Content-Length: %d\r\n\r\n" % (512 * MIB), 512 * MIB, 60)
        return "%d MiB sent, answer: %s" % (sent // MIB, result)
    if name == "endless-header":
        sent, result = send_body(port, b"GET /Flash/paifo.swf HTTP/1.1\r\n" + host + b"X-Endless: ",
                                 1 << 30, 60)
        return "%d MiB sent, answer: %s" % (sent // MIB, result)
    if name == "fetch-posts":
        # Eight 64 MiB POSTs at once, as a page's fetch() calls would send them.
        sockets = []
        for _ in range(8):
            s = connect(port)
            s.sendall(b"POST /Flash/paifo.swf HTTP/1.1\r\n" + host + b"Content-Length: %d\r\n\r\n" % (64 * MIB))
            sockets.append(s)
        sent = 0
        for _ in range(64):
            for s in sockets:
                try:
                    s.settimeout(5)
                    sent += s.send(CHUNK)
                except OSError:
                    pass
        answers = sorted(set(answer_of(s) for s in sockets))
        for s in sockets:
            s.close()
        return "%d MiB sent in all, answers: %s" % (sent // MIB, ", ".join(answers))
    if name == "idle-1000":
        return open_many(port, 1000, False, 30)
    if name == "slowloris-1000":
        return open_many(port, 1000, True, 30)
    if name == "pipelined-100":
        return pipelined(port, wasm_path(build), 1, 100, 25)
    if name == "pipelined-32x10":
        return pipelined(port, wasm_path(build), 32, 10, 25)
    if name == "slow-reader":
        return slow_reader(port, wasm_path(build), 512 << 10)
    if name == "upgrade":
        return upgrade(port)
    if name == "userinfo":
        s = connect(port)
        s.sendall(b"GET http://127.0.0.1:%d@other.example/Flash/tudi.swf HTTP/1.1\r\nHost: 127.0.0.1:%d\r\n"
                  b"Connection: close\r\n\r\n" % (port, port))
        result = answer_of(s)
        s.close()
        return "answer: " + result
    raise SystemExit("unknown case " + name)


def main():
    build = os.path.abspath(sys.argv[1])
    cases = sys.argv[2:] or ["post-1gib", "get-body-512mib", "endless-header", "fetch-posts", "idle-1000",
                             "slowloris-1000", "pipelined-100", "pipelined-32x10", "slow-reader", "upgrade",
                             "userinfo"]
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (min(hard, 8192), hard))
    folder = tempfile.mkdtemp(prefix="movie-server-probe-")
    shutil.copy2(os.path.join(build, "tests/app/WindowViewer"), folder)
    for name in ("Flash", "ruffle"):
        os.symlink(os.path.join(build, "bin", name), os.path.join(folder, name))
    viewer = [os.path.join(folder, "WindowViewer"), "movie"]
    if not os.environ.get("DISPLAY"):
        viewer = ["xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", "--"] + viewer
    env = dict(os.environ, QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu")
    if os.geteuid() == 0:
        env["QTWEBENGINE_DISABLE_SANDBOX"] = "1"
    for name in cases:
        # A session of its own: the viewer, Xvfb and the web engine's helpers
        # end together with it.
        starter = subprocess.Popen(viewer, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                   start_new_session=True)
        try:
            deadline = time.time() + 60
            pid = None
            while pid is None and time.time() < deadline:
                pid = descendant_named(starter.pid, "WindowViewer")
                time.sleep(0.2)
            if pid is None:
                raise RuntimeError("the movie window did not start")
            port = listening_port(pid, deadline)
            time.sleep(3)  # the window settles
            before = memory_kib(pid, "VmRSS")
            start = time.time()
            outcome = run_case(name, port, build)
            elapsed = time.time() - start
            time.sleep(1)
            peak = memory_kib(pid, "VmHWM")
            time.sleep(14)
            after = memory_kib(pid, "VmRSS")
            print("%-16s before %5d MB  peak %5d MB  15 s after %5d MB  %5.1f s  %s" %
                  (name, before // 1024, peak // 1024, after // 1024, elapsed, outcome), flush=True)
        finally:
            os.killpg(starter.pid, signal.SIGTERM)
            try:
                starter.wait(10)
            except subprocess.TimeoutExpired:
                os.killpg(starter.pid, signal.SIGKILL)
                starter.wait()
            time.sleep(1)
    shutil.rmtree(folder)


if __name__ == "__main__":
    main()
