#!/usr/bin/env python3
"""Serves a folder of web pages on 127.0.0.1 with the two headers a Vur page
needs for its threads (Cross-Origin-Opener-Policy: same-origin,
Cross-Origin-Embedder-Policy: require-corp), and prints the address of PAGE.

    tools/serve-web.py FOLDER [PAGE] [--port N] [--plain]

--port 0 (the default) takes a free port.  --plain leaves the two headers out,
to see what a page shows without them.  --while-stdin serves until its standard
input closes (a test's server then ends with the test, however it ends).  The
first line printed is the address.
"""
import argparse
import functools
import http.server
import os
import sys
import threading


class Handler(http.server.SimpleHTTPRequestHandler):
    isolated = True

    def end_headers(self):
        if self.isolated:
            self.send_header("Cross-Origin-Opener-Policy", "same-origin")
            self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        self.send_header("Cache-Control", "no-store")
        super().end_headers()

    def log_message(self, *args):
        pass


Handler.extensions_map = {**Handler.extensions_map, ".wasm": "application/wasm", ".js": "text/javascript"}

parser = argparse.ArgumentParser()
parser.add_argument("folder")
parser.add_argument("page", nargs="?", default="")
parser.add_argument("--port", type=int, default=0)
parser.add_argument("--plain", action="store_true")
parser.add_argument("--while-stdin", action="store_true")
args = parser.parse_args()
Handler.isolated = not args.plain
server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port),
                                         functools.partial(Handler, directory=args.folder))
print(f"http://127.0.0.1:{server.server_address[1]}/{args.page}", flush=True)
if args.while_stdin:
    threading.Thread(target=lambda: (sys.stdin.read(), os._exit(0)), daemon=True).start()
try:
    server.serve_forever()
except KeyboardInterrupt:
    sys.exit(0)
