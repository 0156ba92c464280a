# Sourced by the web scripts: serves build-web/site on a free loopback port for the length of the calling
# script and sets MEMODRAW_WEB_URL to it.
web_serve_for_this_run() {
    WEB_PORT=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    WEB_SERVE_LOG=build-web/serve.log
    bash scripts/web-serve.sh --no-build --port "$WEB_PORT" >"$WEB_SERVE_LOG" 2>&1 &
    WEB_SERVER=$!
    trap 'kill "$WEB_SERVER" 2>/dev/null || true; wait "$WEB_SERVER" 2>/dev/null || true' EXIT
    for _ in $(seq 1 100); do
        python3 -c "import urllib.request; urllib.request.urlopen('http://127.0.0.1:$WEB_PORT/build.json', timeout=1)" \
            2>/dev/null && break
        kill -0 "$WEB_SERVER" 2>/dev/null || { cat "$WEB_SERVE_LOG"; exit 1; }
        sleep 0.1
    done
    export MEMODRAW_WEB_URL="http://127.0.0.1:$WEB_PORT/"
}
