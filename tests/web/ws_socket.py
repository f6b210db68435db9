"""Either end of a WebSocket over a plain TCP socket, shaped like a socket:
sendall() sends its bytes as one binary message, recv() gives the payloads
of the binary messages that come, as a byte stream. So the fake peer's
Peer speaks over it exactly as over TCP, which is what the page's link is:
the bytes of the TCP link, in binary messages. WebSocketSock is a client
(it masks what it sends), ServerWebSocket a server's end of a link a
browser opened. Loopback only."""

import base64
import hashlib
import os
import socket
import struct

GUID = b"258EAFA5-E914-47DA-95CA-C5AB0DC85B11"


class HandshakeRefused(Exception):
    pass


class _MessageSocket:
    """What both ends share: frames read (masked or not), pings answered,
    a close or a reset read as the end."""

    def __init__(self, sock, already, masks):
        self._sock = sock
        self._raw = already
        self._masks = masks
        self.closed_by_peer = False

    def settimeout(self, seconds):
        self._sock.settimeout(seconds)

    def close(self):
        try:
            self._sock.close()
        except OSError:
            pass

    def send_message(self, data, opcode=2):
        """One message; a client's masked, as it must be."""
        size = len(data)
        mask_bit = 0x80 if self._masks else 0
        if size < 126:
            head = struct.pack(">BB", 0x80 | opcode, mask_bit | size)
        elif size < 65536:
            head = struct.pack(">BBH", 0x80 | opcode, mask_bit | 126, size)
        else:
            head = struct.pack(">BBQ", 0x80 | opcode, mask_bit | 127, size)
        if self._masks:
            mask = os.urandom(4)
            data = mask + bytes(b ^ mask[i % 4] for i, b in enumerate(data))
        self._sock.sendall(head + data)

    def sendall(self, data):
        self.send_message(data)

    def _need(self, count):
        while len(self._raw) < count:
            chunk = self._sock.recv(65536)
            if not chunk:
                raise ConnectionResetError("closed")
            self._raw += chunk

    def _next_frame(self):
        self._need(2)
        first, second = self._raw[0], self._raw[1]
        size, at = second & 0x7F, 2
        if size == 126:
            self._need(4)
            size, at = struct.unpack(">H", self._raw[2:4])[0], 4
        elif size == 127:
            self._need(10)
            size, at = struct.unpack(">Q", self._raw[2:10])[0], 10
        mask = b""
        if second & 0x80:
            self._need(at + 4)
            mask, at = self._raw[at:at + 4], at + 4
        self._need(at + size)
        payload, self._raw = self._raw[at:at + size], self._raw[at + size:]
        if mask:
            payload = bytes(b ^ mask[i % 4] for i, b in enumerate(payload))
        return first & 0x0F, payload

    def recv(self, _limit):
        """The next binary message's payload; b"" once the other end closed."""
        while True:
            if self.closed_by_peer:
                return b""
            try:
                opcode, payload = self._next_frame()
            except ConnectionResetError:
                self.closed_by_peer = True
                return b""
            if opcode in (0, 2):
                if payload:
                    return payload
            elif opcode == 8:
                self.closed_by_peer = True
                return b""
            elif opcode == 9:
                self.send_message(payload, opcode=10)


class WebSocketSock(_MessageSocket):
    def __init__(self, address, port, path="/link", timeout=5.0, origin=None):
        sock = socket.create_connection((address, port), timeout=timeout)
        sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        key = base64.b64encode(os.urandom(16))
        sock.sendall(b"GET " + path.encode() + b" HTTP/1.1\r\n"
                     b"Host: " + f"{address}:{port}".encode() + b"\r\n"
                     b"Upgrade: websocket\r\nConnection: Upgrade\r\n"
                     b"Sec-WebSocket-Key: " + key + b"\r\n"
                     + (b"Origin: " + origin.encode() + b"\r\n" if origin else b"")
                     + b"Sec-WebSocket-Version: 13\r\n\r\n")
        head = b""
        while b"\r\n\r\n" not in head:
            chunk = sock.recv(4096)
            if not chunk:
                sock.close()
                raise HandshakeRefused(f"closed during the handshake: {head!r}")
            head += chunk
        head, _, rest = head.partition(b"\r\n\r\n")
        accept = base64.b64encode(hashlib.sha1(key + GUID).digest())
        if not head.startswith(b"HTTP/1.1 101") or accept not in head:
            sock.close()
            raise HandshakeRefused(head.decode("latin-1"))
        super().__init__(sock, rest, masks=True)


class ServerWebSocket(_MessageSocket):
    """The server's end of a link whose handshake is done: `already`, what
    came after the browser's request."""

    def __init__(self, sock, already=b""):
        super().__init__(sock, already, masks=False)
