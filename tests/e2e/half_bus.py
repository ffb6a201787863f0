"""Buses that answer half: stand-ins for a D-Bus bus, or proxies in front of a real one, that
misbehave the ways a hung desktop does. Each listens on a Unix socket of its own; address()
is what goes into DBUS_SESSION_BUS_ADDRESS or AT_SPI_BUS_ADDRESS."""

import os
import socket
import threading
import time


class HalfBus:
    """A socket with a behaviour for every connection made to it:

    - "login only": completes the login (AUTH, NEGOTIATE_UNIX_FD) and then never answers;
    - "first connection only": passes the first connection through to the real bus at
      `upstream` and leaves every later one unanswered;
    - "slow": passes every connection through, the login's answers at once and each message
      of the bus `delay` seconds late."""

    def __init__(self, path, behaviour, upstream=None, delay=0.0):
        self.path, self.behaviour, self.upstream, self.delay = path, behaviour, upstream, delay
        self.server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.server.bind(path)
        self.server.listen(16)
        self.sockets = [self.server]
        self.connections = 0
        threading.Thread(target=self._accept, daemon=True).start()

    def address(self):
        return "unix:path=" + self.path

    def _accept(self):
        while True:
            try:
                client, _ = self.server.accept()
            except OSError:
                return
            self.sockets.append(client)
            self.connections += 1
            if self.behaviour == "login only":
                threading.Thread(target=self._log_in, args=(client,), daemon=True).start()
            elif self.behaviour == "first connection only" and self.connections > 1:
                continue  # accepted, never answered
            else:
                self._pass_through(client)

    def _log_in(self, client):
        received = b""
        try:
            while True:
                chunk = client.recv(4096)
                if not chunk:
                    return
                received += chunk
                while b"\r\n" in received:
                    line, received = received.split(b"\r\n", 1)
                    line = line.lstrip(b"\0")
                    if line.startswith(b"AUTH"):
                        client.sendall(b"OK " + b"0123456789abcdef" * 2 + b"\r\n")
                    elif line.startswith(b"NEGOTIATE_UNIX_FD"):
                        client.sendall(b"AGREE_UNIX_FD\r\n")
                    elif line.startswith(b"BEGIN"):
                        return  # logged in: from here on, silence
        except OSError:
            return

    def _pass_through(self, client):
        bus = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        bus.connect(self.upstream)
        self.sockets.append(bus)
        for source, sink, delay in ((client, bus, 0.0), (bus, client, self.delay)):
            threading.Thread(target=self._copy, args=(source, sink, delay), daemon=True).start()

    @staticmethod
    def _copy(source, sink, delay):
        try:
            while True:
                chunk = source.recv(65536)
                if not chunk:
                    break
                # A message starts with its byte order ('l' or 'B'); the login's answers are
                # lines of text.
                if delay and chunk[:1] in (b"l", b"B"):
                    time.sleep(delay)
                sink.sendall(chunk)
        except OSError:
            pass
        for s in (source, sink):
            try:
                s.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass

    def close(self):
        for s in self.sockets:
            try:
                s.close()
            except OSError:
                pass
        if os.path.exists(self.path):
            os.unlink(self.path)


def socket_address(address):
    """The socket of a D-Bus address ("unix:path=..." or "unix:abstract=..."), as Python's
    socket module names it."""
    for entry in address.split(";"):
        if entry.startswith("unix:"):
            for pair in entry[5:].split(","):
                key, _, value = pair.partition("=")
                if key == "path":
                    return value
                if key == "abstract":
                    return "\0" + value
    raise ValueError("no Unix socket in " + address)
