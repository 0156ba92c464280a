#!/usr/bin/env bash
# Builds the web version and serves it with python3's http.server.
#
#   bash scripts/web-serve.sh [--port N] [--lan] [--https] [--no-build]
#
#   (default)   http://127.0.0.1:8080 on this machine only
#   --lan       also on this machine's network addresses, to play from a phone on the same network
#   --https     over HTTPS with a certificate made here (build-web/cert/cert.pem); install it on the phone
#               as a trusted certificate for installing and offline start
#   --no-build  serve what build-web/site holds
#
# Installing to the home screen and starting offline need a secure context: http://127.0.0.1 or
# http://localhost, or HTTPS. A phone reaching http://<LAN address> plays, but the browser will neither
# install the game nor keep it for offline play; use --lan --https for that.
set -euo pipefail
cd "$(dirname "$0")/.."
PORT=8080 LAN=0 HTTPS=0 BUILD=1
while [ $# -gt 0 ]; do
    case "$1" in
    --port) PORT="$2"; shift ;;
    --lan) LAN=1 ;;
    --https) HTTPS=1 ;;
    --no-build) BUILD=0 ;;
    -h|--help) sed -n '2,15p' "$0"; exit 0 ;;
    *) echo "unknown option $1 (see --help)" >&2; exit 2 ;;
    esac
    shift
done
[ "$BUILD" = 1 ] && bash scripts/web-build.sh
SITE=build-web/site
[ -f "$SITE/index.html" ] || { echo "no build in $SITE: run scripts/web-build.sh" >&2; exit 1; }

BIND=127.0.0.1
[ "$LAN" = 1 ] && BIND=0.0.0.0
SCHEME=http
CERT=build-web/cert
if [ "$HTTPS" = 1 ]; then
    SCHEME=https
    # The certificate names this machine's addresses, so that a phone can reach it by any of them; it is
    # made again when an address is new.
    SAN="DNS:localhost,IP:127.0.0.1"
    named="$(openssl x509 -in "$CERT/cert.pem" -noout -ext subjectAltName 2>/dev/null | tr -d ' \n' || true),"
    fresh=1
    [ -f "$CERT/cert.pem" ] || fresh=0
    for ip in $(hostname -I 2>/dev/null || true); do
        case "$ip" in *:*) ;; *)
            SAN="$SAN,IP:$ip"
            [[ "$named" == *"IPAddress:$ip,"* ]] || fresh=0 ;;
        esac
    done
    if [ "$fresh" = 0 ]; then
        mkdir -p "$CERT"
        openssl req -x509 -newkey rsa:2048 -nodes -days 365 -subj "/CN=MemoDraw local server" \
            -addext "subjectAltName=$SAN" -keyout "$CERT/key.pem" -out "$CERT/cert.pem" 2>/dev/null
        chmod 600 "$CERT/key.pem"
    fi
fi

echo "MemoDraw at $SCHEME://127.0.0.1:$PORT/"
if [ "$LAN" = 1 ]; then
    for ip in $(hostname -I 2>/dev/null || true); do
        case "$ip" in *:*) ;; *) echo "  on the network: $SCHEME://$ip:$PORT/" ;; esac
    done
    if [ "$HTTPS" = 0 ]; then
        echo "  Over plain HTTP a network address plays, but installing and offline start need a secure"
        echo "  context (127.0.0.1, localhost or HTTPS): add --https to get them on a phone."
    else
        echo "  The certificate was made here ($CERT/cert.pem), so phones do not trust it yet. Clicking"
        echo "  through the browser's warning plays the game, but installing and offline start need the"
        echo "  certificate installed on the phone as a trusted (CA) certificate, once."
    fi
fi
echo "Ctrl+C stops the server."

exec python3 - "$SITE" "$BIND" "$PORT" "$SCHEME" "$CERT" <<'EOF'
import functools, http.server, ssl, sys
site, bind, port, scheme, cert = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4], sys.argv[5]

class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".webmanifest": "application/manifest+json",
                      ".js": "text/javascript", ".data": "application/octet-stream"}
    def end_headers(self):
        # The service worker and build.json must be asked for afresh, or an update would wait for the cache.
        if self.path.split("?")[0].endswith(("/sw.js", "/build.json")):
            self.send_header("Cache-Control", "no-cache")
        super().end_headers()
    def log_message(self, fmt, *args):
        pass

server = http.server.ThreadingHTTPServer((bind, port), functools.partial(Handler, directory=site))
if scheme == "https":
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert + "/cert.pem", cert + "/key.pem")
    server.socket = context.wrap_socket(server.socket, server_side=True)
try:
    server.serve_forever()
except KeyboardInterrupt:
    pass
EOF
