// The deal a play shows, in Debian's Chromium: the largest shipped map dealt through the proof
// (Board::provenDeal) for 1,000 deal numbers, per-deal p50/p99/max beside the aim (p99 at most
// 100 ms), the median of several runs, each in a fresh browser. When the desktop's board_bench is
// built, its BM_ProvenDealLargestMap runs too and the browser's figures are given as ratios of it.
// Figures only: nothing here passes or fails on time.
//   node tests/web/deal_bench.mjs [--build DIR] [--runs N] [--deals N] [--desktop BOARD_BENCH]
// DIR is the web build (default build/web; `cmake --build --preset web --target deal_bench`).
import { execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import path from 'node:path';
import { arg, root, median, sleep, startServer, launchBrowser, QUIET_ARGS } from './harness.mjs';

const site = path.join(path.resolve(arg('--build', path.join(root, 'build/web'))), 'tests/bench/web');
const runs = Number(arg('--runs', '3'));
const deals = Number(arg('--deals', '1000'));
const desktop = path.resolve(arg('--desktop', path.join(root, 'build/desktop/tests/bench/board_bench')));

async function oneRun(port) {
  // no WebGL here: the page only deals, so the browser runs without the software GL
  const { page, close } = await launchBrowser('mahjong-deal-bench-', { args: QUIET_ARGS });
  try {
    const lines = [];
    page.on('console', (m) => lines.push(m.text()));
    await page.goto(`http://127.0.0.1:${port}/deal_bench.html?args=${encodeURIComponent('/map ' + deals)}`);
    const isolated = await page.evaluate(() => window.crossOriginIsolated);
    for (let waited = 0; !lines.some((l) => l.startsWith('{')); waited += 100) {
      if (waited > 600000) throw new Error('no result from the page in 10 minutes');
      await sleep(100);
    }
    const r = JSON.parse(lines.find((l) => l.startsWith('{')));
    if (r.error) throw new Error('deal_bench: ' + r.error);
    return { ...r, isolated };
  } finally {
    await close();
  }
}

function desktopFigures() {
  if (!existsSync(desktop)) return null;
  try {
    const out = execFileSync(desktop, ['--benchmark_filter=BM_ProvenDealLargestMap', '--benchmark_format=json'],
      { stdio: ['ignore', 'pipe', 'ignore'] }).toString();
    const b = JSON.parse(out).benchmarks.find((x) => x.name.startsWith('BM_ProvenDealLargestMap'));
    return b ? { p50: b.p50_ms, p99: b.p99_ms, max: b.max_ms } : null;
  } catch { return null; }
}

async function main() {
  if (!existsSync(path.join(site, 'deal_bench.wasm'))) throw new Error(`no deal_bench in ${site}: run cmake --build --preset web --target deal_bench`);
  const { proc, port } = await startServer(site, ['--isolated']);
  const got = [];
  try {
    for (let i = 0; i < runs; i++) got.push(await oneRun(port));
  } finally {
    proc.kill();
  }
  const d = desktopFigures();
  const p50 = median(got.map((r) => r.p50_ms)), p99 = median(got.map((r) => r.p99_ms)), max = median(got.map((r) => r.max_ms));
  console.log(`\nproven deal of the largest shipped map (${got[0].map}, ${got[0].tiles} tiles) in headless Chromium, ` +
    `${got[0].deals} deal numbers, medians of ${runs} run(s)${got[0].isolated ? '' : ' (timer coarsened: page not cross-origin isolated)'}`);
  const ratio = (v, base) => (d && base > 0 ? `${(v / base).toFixed(1)} x desktop`.padStart(18) : '');
  const row = (what, v, base, aim) => console.log(`${what.padEnd(30)} ${v.toFixed(2).padStart(8)} ms ${ratio(v, base)}   ${aim}`);
  row('per deal, median', p50, d && d.p50, '');
  row('per deal, p99', p99, d && d.p99, `aim at most 100 ms: ${p99 <= 100 ? 'met' : 'NOT MET'}`);
  row('per deal, slowest', max, d && d.max, '');
  console.log(`deals replaced (next number shown): ${got.map((r) => r.replaced).join(', ')}`);
  if (d) console.log(`desktop (board_bench BM_ProvenDealLargestMap): median ${d.p50.toFixed(2)} ms, p99 ${d.p99.toFixed(2)} ms, slowest ${d.max.toFixed(2)} ms`);
}

main().catch((e) => { console.error(e); process.exit(1); });
