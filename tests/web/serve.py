#!/usr/bin/env python3
"""A small static server for the web build: the right MIME types for wasm and the manifest, gzip when the
browser accepts it, and no caching of the service worker itself (so a new build is picked up)."""
import argparse
import gzip
import io
import http.server
import os
import socketserver

TYPES = {'.wasm': 'application/wasm', '.js': 'text/javascript', '.webmanifest': 'application/manifest+json',
         '.data': 'application/octet-stream', '.html': 'text/html; charset=utf-8', '.png': 'image/png',
         '.json': 'application/json'}


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, **TYPES}
    _gz_cache = {}
    isolated = False   # --isolated: cross-origin isolation, which gives the page a fine-grained timer

    def end_headers(self):
        if self.isolated:
            self.send_header('Cross-Origin-Opener-Policy', 'same-origin')
            self.send_header('Cross-Origin-Embedder-Policy', 'require-corp')
        super().end_headers()

    def log_message(self, fmt, *args):
        if os.environ.get('SERVE_LOG'):
            super().log_message(fmt, *args)

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, 'index.html')
        if not os.path.isfile(path) or 'gzip' not in self.headers.get('Accept-Encoding', ''):
            return super().send_head()
        ext = os.path.splitext(path)[1]
        stat = os.stat(path)
        key = (path, stat.st_mtime_ns, stat.st_size)
        body = self._gz_cache.get(key)
        if body is None:
            with open(path, 'rb') as f:
                body = gzip.compress(f.read(), 6)
            self._gz_cache[key] = body
        self.send_response(200)
        self.send_header('Content-Type', TYPES.get(ext, 'application/octet-stream'))
        self.send_header('Content-Encoding', 'gzip')
        self.send_header('Content-Length', str(len(body)))
        self.send_header('Cache-Control', 'no-cache' if path.endswith('sw.js') else 'max-age=0, must-revalidate')
        self.end_headers()

        return io.BytesIO(body)


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--dir', required=True)
    ap.add_argument('--port', type=int, default=8080)
    ap.add_argument('--bind', default='0.0.0.0')
    ap.add_argument('--isolated', action='store_true')
    a = ap.parse_args()
    Handler.isolated = a.isolated
    os.chdir(a.dir)
    with Server((a.bind, a.port), Handler) as httpd:
        print(f'serving {a.dir} on port {httpd.server_address[1]}', flush=True)
        httpd.serve_forever()


if __name__ == '__main__':
    main()
