"""The whole program the way the run script starts it: the stand-in server on a free loopback
port, the stand-in hall starting the client for one table, all with a settings file of the run's
own. Every process stays a descendant of this one (a child subreaper), so a test can tell that
none is left behind."""

import ctypes
import os
import re
import secrets
import shutil
import signal
import subprocess
import threading
import time

PR_SET_CHILD_SUBREAPER = 36


def become_subreaper():
    """Orphans of our children (the client, once the hall is gone) come to us, not to init."""
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
        raise OSError(ctypes.get_errno(), "prctl(PR_SET_CHILD_SUBREAPER)")


def live_descendants():
    """Pids of processes whose parent is this one and that are not zombies."""
    me, found = os.getpid(), []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if int(fields[1]) == me and fields[0] != "Z":
            found.append(int(entry))
    return found


def end_all(pids):
    """Kills what a failed run left, so that nothing outlives the test."""
    for pid in pids:
        try:
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
    for pid in pids:
        try:
            os.waitpid(pid, 0)
        except ChildProcessError:
            pass


def reap_orphans():
    """Collects exit statuses of adopted processes that have ended."""
    while True:
        try:
            pid, _ = os.waitpid(-1, os.WNOHANG)
        except ChildProcessError:
            return
        if pid == 0:
            return


def end_process(proc):
    """Asks a child to end, and makes it end when it does not within ten seconds."""
    if proc.poll() is None:
        proc.terminate()
        try:
            proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


def conclude(test, failure, folder, pictures):
    """Ends what the run left behind and reports: 0 when it passed, 1 with the logs kept."""
    left = live_descendants()
    if left:
        failure = failure or f"processes left behind: {left}"
        end_all(left)
    if failure:
        print(f"{test} failed: {failure}; logs in {folder}")
        return 1
    shutil.rmtree(folder, ignore_errors=True)
    print(f"{test} passed; {pictures}")
    return 0

class LogReader:
    """Lines of a child's standard output, copied to a file and waited on by pattern."""

    def __init__(self, stream, path):
        self.lines, self.closed, self._cond = [], False, threading.Condition()
        self._file = open(path, "w")
        self._thread = threading.Thread(target=self._pump, args=(stream,), daemon=True)
        self._thread.start()

    def _pump(self, stream):
        for raw in iter(stream.readline, b""):
            line = raw.decode(errors="replace").rstrip("\n")
            self._file.write(line + "\n")
            self._file.flush()
            with self._cond:
                self.lines.append(line)
                self._cond.notify_all()
        self._file.close()
        with self._cond:
            self.closed = True
            self._cond.notify_all()

    def wait_for(self, pattern, timeout_s):
        """The first match of `pattern` among the lines, waiting for it; None at the deadline or
        once the child has closed its output without it."""
        regex, deadline = re.compile(pattern), time.monotonic() + timeout_s
        with self._cond:
            while True:
                for line in self.lines:
                    match = regex.search(line)
                    if match:
                        return match
                left = deadline - time.monotonic()
                if left <= 0 or self.closed:
                    return None
                self._cond.wait(left)

    def join(self, timeout_s):
        self._thread.join(timeout_s)


def lsan_options():
    """The leak checker's options with our suppressions of system libraries added."""
    own = "suppressions=" + os.path.join(os.path.dirname(os.path.abspath(__file__)), "lsan.supp")
    inherited = os.environ.get("LSAN_OPTIONS", "")
    return inherited + ":" + own if inherited else own


class GameRun:
    """The server, the hall and the client of one test, in `folder`; `display` for the client."""

    def __init__(self, programs, folder, display, caption, server_options=(), hall_options=()):
        settings = os.path.join(folder, "deployment.ini")
        with open(os.open(settings, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600), "w") as f:
            f.write(f"ConnectionKey={secrets.token_hex(16)}\nHallKey={secrets.token_hex(16)}\n")
        hall_dir = os.path.join(folder, "hall")
        os.makedirs(hall_dir, exist_ok=True)
        # The client looks for its card pictures in the hall's folder, as the hall lays it out.
        shutil.copy(programs["cardres"], os.path.join(hall_dir, "dudiveriv.dll"))
        runtime = os.path.join(folder, "runtime")
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        env = dict(os.environ, RUVO_SETTINGS=settings, DISPLAY=display, QT_QPA_PLATFORM="xcb",
                   XDG_RUNTIME_DIR=runtime, LSAN_OPTIONS=lsan_options(),
                   XDG_CONFIG_HOME=os.path.join(folder, "config"),
                   XDG_DATA_HOME=os.path.join(folder, "data"),
                   HALL_SYSTEM_DIR=os.path.join(folder, "system"))
        with open(os.path.join(folder, "server.err"), "w") as err:
            self.server = subprocess.Popen([programs["server"], "--port", "0", *server_options],
                                           env=env, stdout=subprocess.PIPE, stderr=err)
        self.server_log = LogReader(self.server.stdout, os.path.join(folder, "server.log"))
        listening = self.server_log.wait_for(r"^listening on 127\.0\.0\.1:(\d+)$", 20)
        if not listening:
            raise RuntimeError("the stand-in server did not start; see server.err")
        # The client's own output (and its sanitizers' reports) goes to hall.err with the hall's.
        with open(os.path.join(folder, "hall.err"), "w") as err:
            self.hall = subprocess.Popen(
                [programs["hall"], "--client", programs["client"], "--hall-dir", hall_dir,
                 "--system-dir", os.path.join(folder, "system"), "--port", listening.group(1),
                 "--caption", caption, *hall_options],
                env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=err)
        self.hall_log = LogReader(self.hall.stdout, os.path.join(folder, "hall.log"))
        started = self.hall_log.wait_for(r"^started pid=(\d+)$", 20)
        if not started:
            raise RuntimeError("the stand-in hall did not start the client; see hall.err")
        self.client_pid = int(started.group(1))

    def client_running(self):
        return self.hall_log.wait_for(r"^client exit=", 0) is None

    def wait_client_exit(self, timeout_s):
        """The client's exit status as the hall reports it; None when it has not ended in time."""
        ended = self.hall_log.wait_for(r"^client exit=(-?\d+)$", timeout_s)
        if ended is None:
            return None
        self.hall.wait(timeout=10)
        return int(ended.group(1))

    def stop(self):
        """Ends whatever still runs: the hall (which ends the client), then the server. Returns
        the server's exit status."""
        for proc in (self.hall, self.server):
            end_process(proc)
        self.hall_log.join(5)
        self.server_log.join(5)
        return self.server.returncode
