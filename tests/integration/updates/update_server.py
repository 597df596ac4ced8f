#!/usr/bin/env python3
"""An update server for tests: serves a directory over HTTPS on 127.0.0.1 and answers a
missing file as Azure Blob Storage does (404 with the "BlobNotFound" error document).

usage: update_server.py DIRECTORY CERTIFICATE KEY
Prints the port it listens on, then serves until it is terminated."""
import http.server
import os
import ssl
import sys

BLOB_NOT_FOUND = (b'\xef\xbb\xbf<?xml version="1.0" encoding="utf-8"?><Error>'
                  b'<Code>BlobNotFound</Code><Message>The specified blob does not exist.'
                  b'</Message></Error>')


class Handler(http.server.SimpleHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def send_error(self, code, message=None, explain=None):
        if code != 404:
            return super().send_error(code, message, explain)
        self.send_response(404, "The specified blob does not exist.")
        self.send_header("Content-Type", "application/xml")
        self.send_header("Content-Length", str(len(BLOB_NOT_FOUND)))
        self.end_headers()
        self.wfile.write(BLOB_NOT_FOUND)

    def log_message(self, format, *args):
        sys.stderr.write("update_server: " + (format % args) + "\n")


def main():
    directory, certificate, key = sys.argv[1:4]
    handler = lambda *a, **k: Handler(*a, directory=directory, **k)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(certificate, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
