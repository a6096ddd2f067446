#!/usr/bin/env python3
"""Serves the web build on a local port and prints the address to open.

    scripts/web/serve.py [build-dir]      (default build-web/)

Settings: CAPE_WEB_PORT (default 8020), CAPE_WEB_HOST (default 127.0.0.1; 0.0.0.0 to open the
game from a phone on the same network).
"""
import functools
import http.server
import os
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".data": "application/octet-stream",
        ".js": "text/javascript",
        ".html": "text/html; charset=utf-8",
    }

    def do_GET(self):
        if self.path == "/" or self.path.startswith("/?"):
            self.path = "/capecity.html" + self.path[1:]
        super().do_GET()

    def end_headers(self):
        # A rebuilt game is picked up by a reload.
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, fmt, *args):
        if os.environ.get("CAPE_WEB_QUIET") != "1":
            super().log_message(fmt, *args)


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "build-web")
    if not os.path.isfile(os.path.join(build, "capecity.html")):
        sys.exit(f"serve: no web build in {build} (scripts/web/build.sh makes it)")
    host = os.environ.get("CAPE_WEB_HOST", "127.0.0.1")
    port = int(os.environ.get("CAPE_WEB_PORT", "8020"))
    handler = functools.partial(Handler, directory=build)
    with http.server.ThreadingHTTPServer((host, port), handler) as server:
        shown = "127.0.0.1" if host in ("0.0.0.0", "") else host
        print(f"Cape City on the web: http://{shown}:{port}/  (Ctrl-C stops the server)", flush=True)
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass


if __name__ == "__main__":
    main()
