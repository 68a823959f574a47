// What the browser tests and benchmarks share: the command line, the site's server on a free
// loopback port, Debian's Chromium in a fresh profile folder (removed when it closes), and the
// page helpers that ask the game its state and tap its nodes as a finger would.
import { chromium } from 'playwright-core';
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const here = path.dirname(fileURLToPath(import.meta.url));
export const root = path.resolve(here, '../..');
export const arg = (name, def) => { const i = process.argv.indexOf(name); return i > 0 ? process.argv[i + 1] : def; };
export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
export const median = (v) => {
  const s = [...v].sort((a, b) => a - b);
  const m = s.length >> 1;
  return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
};

export function findChromium() {
  if (process.env.CHROMIUM && existsSync(process.env.CHROMIUM)) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try { return execFileSync('sh', ['-c', `command -v ${name}`]).toString().trim(); } catch { /* next */ }
  }
  throw new Error('no Chromium found on PATH (set CHROMIUM=/path/to/chromium)');
}

// The build's site, or a clear error when it has not been built.
export function requireSite(site) {
  if (!existsSync(path.join(site, 'mahjong.wasm'))) throw new Error(`no build in ${site}: run scripts/web --build`);
}

// serve.py over dir on a port the system picks; resolves to { proc, port } once it listens.
export function startServer(dir, extra = []) {
  return new Promise((resolve, reject) => {
    const proc = spawn('python3', [path.join(here, 'serve.py'), '--dir', dir, '--port', '0', '--bind', '127.0.0.1', ...extra],
      { stdio: ['ignore', 'pipe', 'inherit'] });
    proc.stdout.on('data', (chunk) => {
      const m = /port (\d+)/.exec(chunk.toString());
      if (m) resolve({ proc, port: Number(m[1]) });
    });
    proc.on('exit', (code) => reject(new Error('server exited with ' + code)));
  });
}

// WebGL in software (headless has no GPU), and none of the browser's own traffic.
export const GL_ARGS = ['--enable-unsafe-swiftshader', '--use-angle=swiftshader', '--ignore-gpu-blocklist'];
export const QUIET_ARGS = ['--disable-background-networking', '--disable-component-update', '--disable-sync',
  '--no-first-run', '--disable-quic'];
export const AUTOPLAY_ARGS = ['--autoplay-policy=no-user-gesture-required'];

// Chromium in a new profile folder named from prefix; options go to launchPersistentContext
// (args default to GL, quiet and autoplay). close() ends the browser and removes the folder.
export async function launchBrowser(prefix, options = {}) {
  const profile = mkdtempSync(path.join(tmpdir(), prefix));
  let context;
  try {
    context = await chromium.launchPersistentContext(profile, {
      executablePath: findChromium(), headless: true, args: [...GL_ARGS, ...QUIET_ARGS, ...AUTOPLAY_ARGS], ...options,
    });
  } catch (e) {
    rmSync(profile, { recursive: true, force: true });
    throw e;
  }
  const page = context.pages()[0] || await context.newPage();
  const close = async () => {
    try { await context.close(); } finally { rmSync(profile, { recursive: true, force: true }); }
  };
  return { context, page, profile, close };
}

// The game's test hooks on a page: ask(name, argument), dump(), waitFor(predicate on the dump),
// taps in design units (y up, over the visible area) or on a node by its name, and the way to the
// first stage.
export function gameHelpers(page, { waitMs = 20000 } = {}) {
  const ask = (name, argument = '') => page.evaluate(([n, a]) => {
    const m = window.Module;
    if (!m || !m.mahjong) return null;
    return JSON.parse(m.mahjong.ask(n, a));
  }, [name, argument]);
  const dump = () => ask('dump');
  async function waitFor(pred, what, ms = waitMs) {
    const end = Date.now() + ms;
    let last = null;
    while (Date.now() < end) {
      try { last = await dump(); if (last && pred(last)) return last; } catch { /* page busy */ }
      await sleep(50);
    }
    throw new Error(`timed out waiting for ${what}; last state ${JSON.stringify(last)}`);
  }
  // Design units to the canvas's CSS pixels.
  async function toPage(x, y) {
    return page.evaluate(([dx, dy]) => {
      const r = document.getElementById('canvas').getBoundingClientRect();
      const v = JSON.parse(window.Module.mahjong.ask('visible', ''));
      return { x: r.left + dx * r.width / v.width, y: r.top + (v.height - dy) * r.height / v.height };
    }, [x, y]);
  }
  async function tapDesign(x, y) {
    const p = await toPage(x, y);
    await page.touchscreen.tap(p.x, p.y);
    await sleep(60);
  }
  async function tapNode(name) {
    const r = await ask('node', name);
    if (!r || !r.found) throw new Error(`no node ${name}: ${JSON.stringify(r)}`);
    await tapDesign(r.centreX, r.centreY);
  }
  // From the title to the first stage of the first round, past the rating prompt if it is up; resolves
  // to the dump once the deal has ended.
  async function toFirstStage() {
    await tapNode('btnStart');
    await waitFor((s) => s.scene === 3 && s.popup === 0, 'round selection');
    await sleep(400);
    await tapNode('sprRound0/round');
    await waitFor((s) => s.scene === 4, 'stage selection');
    await sleep(400);
    if ((await dump()).popup !== 0) { await tapNode('btnNo'); await sleep(400); }
    await tapNode('stage0/stage');
    return waitFor((st) => st.scene === 5 && st.step === 2, 'the deal to end', 30000);
  }
  return { ask, dump, waitFor, toPage, tapDesign, tapNode, toFirstStage };
}
