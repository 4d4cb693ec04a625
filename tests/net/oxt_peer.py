"""An independent peer for the transport's codec tests, written from the wire layout.

deflate IN OUT            sync-flushed, unfinished zlib stream of IN
inflate IN OUT            inflate a stream that may lack its final block
encode KEYHEX NUMBER BODY OUT   a game message: cipher layer on, compression layer off
decode KEYHEX IN BODY     the reverse; checks every length and writes the body
"""
import struct
import sys
import zlib

from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes


def read(path):
    with open(path, "rb") as f:
        return f.read()


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def aes(key, data, encrypt):
    cipher = Cipher(algorithms.AES(key), modes.ECB())
    op = cipher.encryptor() if encrypt else cipher.decryptor()
    return op.update(data) + op.finalize()


def layer(flags, input_length, payload):
    return struct.pack("<IIIII", flags, input_length, 0, 0, len(payload)) + payload


def encode(key, number, body):
    plain = struct.pack("<6Ii", 0, number, 0, 0, 0, 0, len(body)) + body
    inner = layer(0, len(plain), plain)
    padded = inner + b"\0" * (16 - len(inner) % 16)
    return layer(0x100, len(inner), aes(key, padded, True))


def decode(key, data):
    flags, input_length, _, _, c = struct.unpack_from("<IIIII", data)
    assert flags == 0x100 and c == len(data) - 20 and c % 16 == 0, (flags, c)
    assert input_length < c <= input_length + 16, (input_length, c)
    inner = aes(key, data[20:], False)
    assert inner[input_length:] == b"\0" * (c - input_length)
    inner = inner[:input_length]
    flags, input_length, _, _, p = struct.unpack_from("<IIIII", inner)
    assert flags == 0 and input_length == p == len(inner) - 20, (flags, input_length, p)
    number, length = struct.unpack_from("<I", inner, 24)[0], struct.unpack_from("<i", inner, 44)[0]
    assert length == len(inner) - 48, length
    return number, inner[48:]


def main(argv):
    command = argv[1]
    if command == "deflate":
        c = zlib.compressobj()
        write(argv[3], c.compress(read(argv[2])) + c.flush(zlib.Z_SYNC_FLUSH))
    elif command == "inflate":
        write(argv[3], zlib.decompressobj().decompress(read(argv[2])))
    elif command == "encode":
        write(argv[5], encode(bytes.fromhex(argv[2]), int(argv[3]), read(argv[4])))
    elif command == "decode":
        number, body = decode(bytes.fromhex(argv[2]), read(argv[3]))
        write(argv[4], body)
        print(number)
    else:
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
