// The browser game on the online leaderboards: the page is opened with ?server=URL, plays stage 1
// by tapping the hint's pairs, sends the cleared play through fetch, and the round's overlay shows
// the board with the other player's name drawn as text. Run by tests/server/test_web.py, which starts the
// service and checks what reached it.
//   SERVER_URL=http://127.0.0.1:P node tests/web/online.mjs --site DIR --shot FILE
import { chromium } from 'playwright-core';
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '../..');
const arg = (name, def) => { const i = process.argv.indexOf(name); return i > 0 ? process.argv[i + 1] : def; };
const site = path.resolve(arg('--site', path.join(root, 'build/web/site')));
const shot = arg('--shot', '');
const server = process.env.SERVER_URL;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function findChromium() {
  if (process.env.CHROMIUM && existsSync(process.env.CHROMIUM)) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try { return execFileSync('sh', ['-c', `command -v ${name}`]).toString().trim(); } catch { /* next */ }
  }
  throw new Error('no Chromium found on PATH (set CHROMIUM=/path/to/chromium)');
}

function startSite() {
  return new Promise((resolve, reject) => {
    const proc = spawn('python3', [path.join(root, 'tests/web/serve.py'), '--dir', site, '--port', '0', '--bind', '127.0.0.1'],
      { stdio: ['ignore', 'pipe', 'inherit'] });
    proc.stdout.on('data', (chunk) => {
      const m = /port (\d+)/.exec(chunk.toString());
      if (m) resolve({ proc, port: Number(m[1]) });
    });
    proc.on('exit', (code) => reject(new Error('site server exited with ' + code)));
  });
}

async function main() {
  if (!server) throw new Error('SERVER_URL is not set');
  if (!existsSync(path.join(site, 'mahjong.wasm'))) throw new Error(`no build in ${site}: run scripts/web --build`);
  const { proc, port } = await startSite();
  const profile = mkdtempSync(path.join(tmpdir(), 'mahjong-web-online-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: findChromium(), headless: true, viewport: { width: 960, height: 540 }, hasTouch: true, isMobile: true,
    args: ['--enable-unsafe-swiftshader', '--use-angle=swiftshader', '--ignore-gpu-blocklist', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--no-first-run', '--disable-quic'],
  });
  const page = context.pages()[0] || await context.newPage();
  const logs = [];
  page.on('console', (m) => logs.push(m.text()));
  const ask = (name, argument = '') => page.evaluate(([n, a]) => {
    const m = window.Module;
    if (!m || !m.mahjong) return null;
    return JSON.parse(m.mahjong.ask(n, a));
  }, [name, argument]);
  const dump = () => ask('dump');
  async function waitFor(pred, what, ms = 30000) {
    const end = Date.now() + ms;
    let last = null;
    while (Date.now() < end) {
      try { last = await dump(); if (last && pred(last)) return last; } catch { /* page busy */ }
      await sleep(50);
    }
    throw new Error(`timed out waiting for ${what}; last state ${JSON.stringify(last)}`);
  }
  async function tapDesign(x, y) {
    const p = await page.evaluate(([dx, dy]) => {
      const r = document.getElementById('canvas').getBoundingClientRect();
      const v = JSON.parse(window.Module.mahjong.ask('visible', ''));
      return { x: r.left + dx * r.width / v.width, y: r.top + (v.height - dy) * r.height / v.height };
    }, [x, y]);
    await page.touchscreen.tap(p.x, p.y);
    await sleep(60);
  }
  async function tapNode(name) {
    const r = await ask('node', name);
    if (!r || !r.found) throw new Error(`no node ${name}: ${JSON.stringify(r)}`);
    await tapDesign(r.centreX, r.centreY);
  }
  let result = {};
  try {
    await page.goto(`http://127.0.0.1:${port}/index.html?seed=7&server=${encodeURIComponent(server)}`);
    await waitFor((s) => s.scene === 2, 'the title');
    await tapNode('btnStart');
    await waitFor((s) => s.scene === 3 && s.popup === 0, 'round selection');
    await sleep(400);
    await tapNode('sprRound0/round');
    await waitFor((s) => s.scene === 4, 'stage selection');
    await sleep(400);
    if ((await dump()).popup !== 0) { await tapNode('btnNo'); await sleep(400); }
    await tapNode('stage0/stage');
    await waitFor((st) => st.scene === 5 && st.step === 2, 'the deal to end');
    let s;
    for (let i = 0; i < 400; i++) {
      s = await dump();
      if (s.popup === 4) break;
      const pair = await ask('hint');
      if (pair && pair.pair) { await tapDesign(pair.x1, pair.y1); await tapDesign(pair.x2, pair.y2); }
      await sleep(120);
    }
    s = await waitFor((st) => st.popup === 4, 'the result popup');
    result.score = s.score;
    await sleep(1500);
    await tapNode('btnMenu');
    await waitFor((st) => st.scene === 4 && st.popup === 0, 'stage selection again');
    await sleep(600);
    await tapNode('btnLeader');
    await waitFor((st) => st.overlay === 'Round 1', 'the round overlay');
    await sleep(2500);   // the answer of the server
    if (shot) await page.screenshot({ path: shot });
    const stored = await page.evaluate(() => ({ creds: window.localStorage.getItem('mahjong.online'),
                                                  queue: window.localStorage.getItem('mahjong.online.queue') }));
    result.registered = !!(stored.creds && JSON.parse(stored.creds).servers[server]);
    result.queue = stored.queue ? JSON.parse(stored.queue).length : 0;
  } finally {
    await context.close();
    proc.kill();
    rmSync(profile, { recursive: true, force: true });
  }
  result.logs = logs.filter((l) => /online/.test(l)).slice(0, 10);
  console.log(JSON.stringify(result));
}

main().catch((e) => { console.error(e.stack || String(e)); process.exit(1); });
