// Offline cache of the game's bundle. scripts/web writes the bundle's hash into VERSION, so a new build
// replaces the old cache on the next visit while an old one keeps working offline. The page registers
// it after the first frame, so its download of everything never competes with the start.
const VERSION = '__BUNDLE_VERSION__';
const CACHE = 'mahjong-' + VERSION;
const FILES = ['./', './index.html', './shell.js', './a11y.js', './mahjong.js', './mahjong.wasm', './mahjong.data',
  './late-files.json', './manifest.webmanifest', './icons/icon-192.png', './icons/icon-512.png',
  './icons/maskable-512.png'].concat(__LATE_FILES__);   // and the data files the page fetches after the first frame

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith('mahjong-') && k !== CACHE).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

// Cache first: the bundle is immutable for a given VERSION. Anything else goes to the network.
self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  const url = new URL(event.request.url);
  if (url.origin !== self.location.origin) return;
  event.respondWith(caches.open(CACHE).then((cache) =>
    cache.match(event.request, { ignoreSearch: true }).then((hit) => hit || fetch(event.request))));
});
