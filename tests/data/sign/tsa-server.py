#!/usr/bin/env python3
"""A time-stamp authority on 127.0.0.1 for the tests: `openssl ts -reply`
behind a small HTTP server. The path picks the behaviour:
  /ok            a proper reply
  /wrong-nonce   a reply to the same request with its nonce changed
  /wrong-imprint a reply for a different hash
  /rejection     a reply with status rejection
  /garbage       bytes that are no reply at all
Usage: tsa-server.py PKI_DIR PORT_FILE. Writes the port it listens on to
PORT_FILE, then serves until killed."""
import http.server
import os
import subprocess
import sys
import tempfile

pki, port_file = sys.argv[1], sys.argv[2]


def der_items(data, start, end):
    """(tag, header start, content start, content end) of each DER item."""
    i = start
    while i < end:
        tag = data[i]
        n = data[i + 1]
        j = i + 2
        if n & 0x80:
            count = n & 0x7F
            n = int.from_bytes(data[j:j + count], "big")
            j += count
        yield tag, i, j, j + n
        i = j + n


def change_request(req, what):
    """The request with its nonce (the second INTEGER) or its imprint's
    hash changed in its last byte."""
    data = bytearray(req)
    _, _, body, body_end = next(der_items(data, 0, len(data)))
    integers = 0
    for tag, _, c0, c1 in der_items(data, body, body_end):
        if what == "imprint" and tag == 0x30:
            inner = list(der_items(data, c0, c1))
            _, _, h0, h1 = inner[-1]
            data[h1 - 1] ^= 0x01
            return bytes(data)
        if tag == 0x02:
            integers += 1
            if what == "nonce" and integers == 2:
                data[c1 - 1] ^= 0x01
                return bytes(data)
    raise ValueError("no " + what)


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def do_POST(self):
        req = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        mode = self.path.strip("/")
        if mode == "garbage":
            return self.answer(b"this is not a time-stamp reply")
        if mode == "wrong-nonce":
            req = change_request(req, "nonce")
        elif mode == "wrong-imprint":
            req = change_request(req, "imprint")
        with tempfile.TemporaryDirectory() as tmp:
            q = os.path.join(tmp, "q.tsq")
            r = os.path.join(tmp, "r.tsr")
            with open(q, "wb") as f:
                f.write(req)
            subprocess.run(["openssl", "ts", "-reply", "-config", "ca.cnf", "-section", "tsa1",
                            "-queryfile", q, "-out", r], cwd=pki, check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            with open(r, "rb") as f:
                reply = f.read()
        if mode == "rejection":
            # PKIStatusInfo { status 2 } and no token.
            reply = bytes([0x30, 0x05, 0x30, 0x03, 0x02, 0x01, 0x02])
        self.answer(reply)

    def answer(self, body):
        self.send_response(200)
        self.send_header("Content-Type", "application/timestamp-reply")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)


server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
with open(port_file + ".tmp", "w") as f:
    f.write(str(server.server_address[1]))
os.rename(port_file + ".tmp", port_file)
server.serve_forever()
