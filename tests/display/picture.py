"""A window's pixels, read from the XWD dump that xwd writes, and the few questions a test asks
of them."""

import struct

CLOTH_MAX = 150  # a pixel with no channel above this is table cloth or shadow, not a card


class Picture:
    """A ZPixmap dump of 32 or 24 bits a pixel (Xvfb at depth 24 gives either, by the window's
    visual); the header is big-endian."""

    def __init__(self, xwd):
        fields = struct.unpack(">25I", xwd[:100])
        header_size, width, height = fields[0], fields[4], fields[5]
        byte_order, bits, stride, colours = fields[7], fields[11], fields[12], fields[19]
        if bits not in (24, 32):
            raise RuntimeError(f"xwd gave {bits} bits a pixel; the test reads 24 or 32")
        self.bpp = bits // 8
        start = header_size + 12 * colours
        self.width, self.height, self.stride = width, height, stride
        self.data = xwd[start:start + stride * height]
        self.lsb = byte_order == 0
        if len(self.data) < stride * height:
            raise RuntimeError("xwd gave a short dump")

    def rgb(self, x, y):
        i = y * self.stride + self.bpp * x
        b = self.data[i:i + self.bpp]
        return (b[2], b[1], b[0]) if self.lsb else tuple(b[-3:])

    def block(self, x, y, w, h):
        """The raw bytes of a rectangle, for comparing one look with another."""
        n = self.bpp
        return b"".join(self.data[(y + r) * self.stride + n * x:(y + r) * self.stride + n * (x + w)]
                        for r in range(h))

    def bright(self, x, y):
        return max(self.rgb(x, y)) > CLOTH_MAX

    def count(self, x, y, w, h, test, step=1):
        return sum(1 for yy in range(y, y + h, step) for xx in range(x, x + w, step)
                   if test(self.rgb(xx, yy)))
