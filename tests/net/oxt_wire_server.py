"""An independent serving peer for the connection tests, written from the wire layout.

oxt_wire_server.py KEYHEX COUNT
Listens on 127.0.0.1, prints its port, takes one connection, checks the greeting, then answers
COUNT requests: each reply (code 10) carries the request's number as 4 bytes and its body
reversed, in frames of at most 4000 bytes with a CRC.
"""
import os
import socket
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from oxt_peer import decode, encode  # noqa: E402

HELLO = b"Hello! Diva Roreror.\0"


def recv_exact(conn, n):
    data = b""
    while len(data) < n:
        part = conn.recv(n - len(data))
        if not part:
            raise EOFError("stream ended")
        data += part
    return data


def read_frame(conn):
    (length,) = struct.unpack("<i", recv_exact(conn, 4))
    assert 57 <= length <= 4056, length
    rest = recv_exact(conn, length)
    header = list(struct.unpack_from("<13I", rest))
    (n,) = struct.unpack_from("<I", rest, 52)
    assert n == length - 56, (n, length)
    assert header[2] == 1, "every frame of the game carries a CRC"
    crc = header[3]
    header[2] = header[3] = 0
    check = struct.pack("<i", length) + struct.pack("<13I", *header) + rest[52:]
    assert zlib.crc32(check) & 0xFFFFFFFF == crc, "CRC"
    return header, rest[56:]


def frames(message_id, encoded):
    out = b""
    pieces = [encoded[i:i + 4000] for i in range(0, len(encoded), 4000)]
    for part, piece in enumerate(pieces, 1):
        header = [2, part, 0, 0, 0, 0, message_id, part, int(part == len(pieces)), 0, 0, 0, 0]
        body = struct.pack("<13I", *header) + struct.pack("<I", len(piece)) + piece
        frame = struct.pack("<i", len(body)) + body
        header[2], header[3] = 1, zlib.crc32(frame) & 0xFFFFFFFF
        out += struct.pack("<i", len(body)) + struct.pack("<13I", *header) + body[52:]
    return out


def main(argv):
    key, count = bytes.fromhex(argv[1]), int(argv[2])
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    print(listener.getsockname()[1], flush=True)
    listener.settimeout(10)
    conn, _ = listener.accept()
    conn.settimeout(10)
    (length,) = struct.unpack("<I", recv_exact(conn, 4))
    assert recv_exact(conn, length) == HELLO
    for _ in range(count):
        joined, message_id, expected_part = b"", None, 1
        while True:
            header, chunk = read_frame(conn)
            assert header[0] == 1 and header[10] == 1, header  # a request that waits
            message_id = message_id or header[6]
            assert header[6] == message_id and header[7] == expected_part, header
            joined += chunk
            expected_part += 1
            if header[8]:
                break
        number, body = decode(key, joined)
        conn.sendall(frames(message_id, encode(key, 10, struct.pack("<I", number) + body[::-1])))
    conn.close()
    print("served", count, flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
