"""Local web server for the update check's tests.

Usage: update_server.py CERT_DIR

Serves HTTPS on three ports of 127.0.0.1, with the self-signed certificates
trusted.pem (names 127.0.0.1), wrong_name.pem (trusted by the tests too, but
names another host) and untrusted.pem (names 127.0.0.1, trusted by nobody),
and plain HTTP on a fourth. Prints
"ports TRUSTED WRONG_NAME UNTRUSTED PLAIN" once listening, and ends when its
standard input closes, so a crashed test leaves no server behind.

Paths:
  /raw/HEX     writes the hex-decoded bytes as the whole response
  /chain/N     N > 0: 302 to /chain/N-1; N = 0: 200 with "4.0.1\n"
  /fat/N       200 with "4.0.1\n" after a header section of exactly N bytes
  /big/N       200 with "4.0.1" followed by white space, N bytes in all
"""

import http.server
import os
import socketserver
import ssl
import sys
import threading


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, format, *args):
        pass

    def do_GET(self):
        self.close_connection = True
        if self.path.startswith("/raw/"):
            self.wfile.write(bytes.fromhex(self.path[len("/raw/"):]))
        elif self.path.startswith("/chain/"):
            n = int(self.path[len("/chain/"):])
            if n > 0:
                self.wfile.write(
                    b"HTTP/1.1 302 Found\r\nLocation: /chain/%d\r\n"
                    b"Content-Length: 0\r\nConnection: close\r\n\r\n" % (n - 1))
            else:
                self.wfile.write(
                    b"HTTP/1.1 200 OK\r\nContent-Length: 6\r\n"
                    b"Connection: close\r\n\r\n4.0.1\n")
        elif self.path.startswith("/fat/"):
            n = int(self.path[len("/fat/"):])
            fields = b"Content-Length: 6\r\nConnection: close\r\n"
            filler = n - len(fields) - len(b"X-Fill: \r\n")
            self.wfile.write(b"HTTP/1.1 200 OK\r\n" + fields + b"X-Fill: " +
                             b"a" * filler + b"\r\n\r\n4.0.1\n")
        elif self.path.startswith("/big/"):
            n = int(self.path[len("/big/"):])
            self.wfile.write(b"HTTP/1.1 200 OK\r\nContent-Length: %d\r\n"
                             b"Connection: close\r\n\r\n4.0.1" % n)
            try:
                left = n - 5
                while left > 0:
                    chunk = min(left, 65536)
                    self.wfile.write(b" " * chunk)
                    left -= chunk
            except OSError:
                pass  # the client stops reading at its cap
        else:
            self.wfile.write(
                b"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n"
                b"Connection: close\r\n\r\n")
        self.wfile.flush()


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def handle_error(self, request, client_address):
        pass  # clients that reject a certificate are expected here


def serve(cert_dir, name):
    server = Server(("127.0.0.1", 0), Handler)
    if name:
        ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        ctx.load_cert_chain(os.path.join(cert_dir, name + ".pem"),
                            os.path.join(cert_dir, name + ".key"))
        # The handshake runs in the connection's own thread, so a client that
        # rejects the certificate never stalls the accepting loop.
        server.socket = ctx.wrap_socket(server.socket, server_side=True,
                                        do_handshake_on_connect=False)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server.server_address[1]


def main():
    cert_dir = sys.argv[1]
    ports = [serve(cert_dir, n) for n in ("trusted", "wrong_name", "untrusted", None)]
    print("ports " + " ".join(str(p) for p in ports), flush=True)
    sys.stdin.buffer.read()
    os._exit(0)


if __name__ == "__main__":
    main()
