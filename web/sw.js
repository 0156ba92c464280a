// The offline cache. The build writes its id and the page's small files in place of the two markers below;
// a new build is a new service worker with a cache of its own, and the old cache goes when it takes over.
// The shell is cached when the worker installs; the page adds the program and content that it downloaded
// itself (the SIMD or the plain build, whichever the browser runs), and whatever else is fetched through
// here is kept too. Everything is served from the cache first, so a start needs no network.
"use strict";
var BUILD_ID = "@BUILD_ID@";
var SHELL = @SHELL_FILES@;
var CACHE = "memodraw-" + BUILD_ID;

self.addEventListener("install", function (event) {
  event.waitUntil(caches.open(CACHE).then(function (cache) {
    // Straight from the server: a copy in the browser's HTTP cache may be of the build before.
    return cache.addAll(SHELL.map(function (f) { return new Request(f, {cache: "reload"}); }));
  }).then(function () { return self.skipWaiting(); }));
});

self.addEventListener("activate", function (event) {
  event.waitUntil(caches.keys().then(function (keys) {
    return Promise.all(keys.filter(function (k) {
      return k.indexOf("memodraw-") === 0 && k !== CACHE;
    }).map(function (k) { return caches.delete(k); }));
  }).then(function () { return self.clients.claim(); }));
});

self.addEventListener("fetch", function (event) {
  var request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  var url = new URL(request.url);
  // build.json tells the page what to download: the network's copy when there is one, so that a page of a
  // new build never asks for files of the old one.
  var networkFirst = url.pathname.endsWith("/build.json");
  var key = url.origin + url.pathname; // the game's options in the query do not change the files
  if (request.mode === "navigate" && (url.pathname.endsWith("/") || url.pathname.endsWith("/index.html"))) {
    key = new URL("index.html", self.registration.scope).href;
  }
  event.respondWith(caches.open(CACHE).then(function (cache) {
    function fromNetwork() {
      return fetch(request).then(function (response) {
        if (response.ok && response.type === "basic") cache.put(key, response.clone());
        return response;
      });
    }
    if (networkFirst) {
      return fromNetwork().catch(function () {
        return cache.match(key).then(function (hit) { return hit || Response.error(); });
      });
    }
    return cache.match(key).then(function (hit) { return hit || fromNetwork(); });
  }));
});
