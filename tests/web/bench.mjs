// Figures of the web build in Debian's Chromium, each printed beside its aim: bytes transferred and
// time from the start of the page's load to the first frame drawn (a cold profile each run, loopback
// server), and the CPU the whole browser (every process of its profile) spends while the title sits
// still, beside the same browser showing a static page. Medians of several runs.
//   node tests/web/bench.mjs [--site DIR] [--runs N] [--seconds S]
import { execFileSync } from 'node:child_process';
import { readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { arg, root, sleep, median, requireSite, startServer, launchBrowser } from './harness.mjs';

const site = path.resolve(arg('--site', path.join(root, 'build/web/site')));
const runs = Number(arg('--runs', '5'));
const seconds = Number(arg('--seconds', '10'));
const TICK = Number(execFileSync('getconf', ['CLK_TCK']).toString().trim());

// CPU seconds of every process whose command line names the profile folder (the browser's tree).
function browserCpu(profile) {
  let total = 0;
  for (const pid of readdirSync('/proc').filter((d) => /^\d+$/.test(d))) {
    try {
      if (!readFileSync(`/proc/${pid}/cmdline`).toString().includes(profile)) continue;
      const f = readFileSync(`/proc/${pid}/stat`).toString().split(') ')[1].split(' ');
      total += (Number(f[11]) + Number(f[12])) / TICK;
    } catch { /* gone */ }
  }
  return total;
}

async function withBrowser(fn) {
  const browser = await launchBrowser('mahjong-bench-', { viewport: { width: 960, height: 540 } });
  try { return await fn(browser.page, browser.profile); } finally {
    await browser.close();
  }
}

async function idleCpu(profile) {
  const start = browserCpu(profile), t0 = Date.now();
  await sleep(seconds * 1000);
  return 100 * (browserCpu(profile) - start) / ((Date.now() - t0) / 1000);
}

async function main() {
  requireSite(site);
  writeFileSync(path.join(site, 'static-bench.html'), '<!doctype html><title>static</title><p>A still page.</p>');
  const { proc, port } = await startServer(site);
  const first = [], bytes = [], cpu = [], still = [];
  try {
    for (let i = 0; i < runs; i++) {
      await withBrowser(async (page, profile) => {
        await page.goto(`http://127.0.0.1:${port}/index.html?seed=3`);
        await page.waitForFunction(() => window.mahjongFirstFrame !== undefined, null, { timeout: 30000 });
        const f = await page.evaluate(() => {
          const at = window.mahjongFirstFrame;
          const entries = [...performance.getEntriesByType('navigation'), ...performance.getEntriesByType('resource')];
          const marks = Object.fromEntries(performance.getEntriesByType('mark').map((m) => [m.name, Math.round(m.startTime)]));
          const files = Object.fromEntries(entries.map((e) => [e.name.replace(/^.*\//, ''), Math.round(e.responseEnd)]));
          return { at, marks, files, bytes: entries.filter((e) => e.responseEnd <= at).reduce((s, e) => s + e.transferSize, 0) };
        });
        first.push(f.at);
        if (process.env.BENCH_VERBOSE) console.log(JSON.stringify({ first: Math.round(f.at), marks: f.marks, files: f.files }));
        bytes.push(f.bytes / 1048576);
        await page.waitForFunction(() => { try { return JSON.parse(window.Module.mahjong.ask('dump')).scene === 2; } catch { return false; } },
          null, { timeout: 30000 });
        await sleep(2500);                                  // the title settles; the late files arrive
        cpu.push(await idleCpu(profile));
      });
      await withBrowser(async (page, profile) => {
        await page.goto(`http://127.0.0.1:${port}/static-bench.html`);
        await sleep(2500);
        still.push(await idleCpu(profile));
      });
    }
  } finally {
    proc.kill();
    rmSync(path.join(site, 'static-bench.html'), { force: true });
  }
  const row = (what, v, aim, ok) => console.log(`${what.padEnd(52)} ${v.toFixed(2).padStart(8)}   ${aim.padEnd(36)} ${ok ? 'met' : 'NOT MET'}`);
  console.log(`\nweb in headless Chromium (software GL), medians of ${runs} runs, cold profile, loopback`);
  row('bytes before the first frame, MB (gzip on the wire)', median(bytes), 'at most 1.5 MB', median(bytes) <= 1.5);
  row('first frame after the page starts loading, ms', median(first), 'within 600 ms', median(first) <= 600);
  row('browser CPU, title sitting still, % of a core', median(cpu), `static page (${median(still).toFixed(2)} %) + 5 %`,
    median(cpu) <= median(still) + 5);
  row('browser CPU, a static page, % of a core', median(still), 'for comparison', true);
}

main().catch((e) => { console.error(e); process.exit(1); });
