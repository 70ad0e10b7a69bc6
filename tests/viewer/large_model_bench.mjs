// Not a test: how the page copes with a model of the size engineers work
// with. Starts a fea-server of its own on a free loopback port, builds
// `feactl demo --size large` in it, loads the page in headless Chromium
// (software rendering, so a real GPU draws faster) and prints what a person
// feels: the upload, the stages of loading, the first switch to another
// load case and the reads it waited for, switching load case and component,
// toggling a layer, one orbit frame, and the bytes on the wire.
// Saves screenshots of the model's three stored views.
//
// The page hands its frames to the browser's rasterizer, which draws them
// after the page's own work is done. So each action is timed twice: the
// page's work up to the new frame, and the whole until that frame is drawn,
// waited for by reading a pixel back, which returns only once it is.
//
//   node large_model_bench.mjs --bin BUILD/bin [--out DIR] [--runs N] [--web DIR]
//
// --web serves another copy of the page, e.g. an older one to compare with.

import { spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';
import { startServer } from './fea_server.mjs';

function option(name, fallback) {
  const i = process.argv.indexOf(name);
  if (i >= 0 && i + 1 < process.argv.length) return process.argv[i + 1];
  if (fallback === undefined) throw new Error(`${name} is required`);
  return fallback;
}

const bin = option('--bin');
const out = option('--out', join(tmpdir(), 'large-model-screenshots'));
const runs = Number(option('--runs', '5'));
const web = option('--web', '');
const work = mkdtempSync(join(tmpdir(), 'large-model-'));
let server;

async function startBenchServer() {
  const served = web ? ['--web', web] : [];
  const started = await startServer(bin, join(work, 'projects'), { args: ['--log-level', 'warning', ...served] });
  server = started.process;
  return started.url;
}

function buildModel(url) {
  const start = performance.now();
  const run = spawnSync(join(bin, 'feactl'), ['--server', url, 'demo', '--size', 'large', 'large.db'],
    { encoding: 'utf8', timeout: 300_000 });
  if (run.status !== 0) throw new Error(`feactl demo failed:\n${run.stdout}\n${run.stderr}`);
  return performance.now() - start;
}

// How long after the page is ready the first switch to another load case
// comes: a person looking at the model before choosing.
const FIRST_SWITCH_PAUSE_MS = 2_000;
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const ms = (value) => `${Math.round(value)} ms`;

// The time from a change of `select` until the page has drawn the diagram
// of this choice and the frame that shows it is on the canvas: the page's
// work, and the whole. Timed inside the page, so that no round trip to the
// benchmark counts.
async function timeDiagram(page, select, value, expected) {
  return page.evaluate(async ({ select, value, expected }) => {
    const drawn = () => {
      const d = window.feaViewer.stats.diagram;
      return d && d.loadcase === expected.loadcase && d.component === expected.component
        && document.body.dataset.state === 'ready';
    };
    const box = document.querySelector(select);
    const start = performance.now();
    box.value = value;
    box.dispatchEvent(new Event('change'));
    while (!drawn()) await new Promise((resolve) => setTimeout(resolve, 1));
    const work = performance.now() - start;
    const gl = window.feaViewer.scene.renderer.getContext();
    gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, new Uint8Array(4));
    return { work, total: performance.now() - start };
  }, { select, value, expected });
}

// A layer switched off and on again: the page's work, and the whole until
// the frame after it is on the canvas (the pixel read back waits for it),
// each the mean of the two.
async function timeToggle(page, layer) {
  const times = { work: 0, total: 0 };
  for (let i = 0; i < 2; ++i) {
    const { work, total } = await page.evaluate((name) => {
      const gl = window.feaViewer.scene.renderer.getContext();
      const pixel = new Uint8Array(4);
      gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
      const start = performance.now();
      document.querySelector(`input[data-layer="${name}"]`).click();
      const work = performance.now() - start;
      gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
      return { work, total: performance.now() - start };
    }, layer);
    times.work += work / 2;
    times.total += total / 2;
  }
  return times;
}

// The time of one frame while orbiting, drawn to the end, averaged over a
// turn of 10 frames.
async function orbitFrame(page) {
  return page.evaluate(() => {
    const { scene } = window.feaViewer;
    const axis = { x: 0, y: 0, z: 1, isVector3: true };
    const gl = scene.renderer.getContext();
    const pixel = new Uint8Array(4);
    scene.render();
    gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
    const start = performance.now();
    for (let i = 0; i < 10; ++i) {
      scene.camera.position.sub(scene.controls.target).applyAxisAngle(axis, 0.05).add(scene.controls.target);
      scene.camera.lookAt(scene.controls.target);
      scene.render();
      gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
    }
    return (performance.now() - start) / 10;
  });
}

// The /rpc calls that ended after `since` (the page's clock): when each was
// sent, the server's time to its first byte, the download, and its bytes.
async function requestTimes(page, since) {
  return page.evaluate((since) => performance.getEntriesByType('resource')
    .filter((e) => e.name.includes('/rpc/') && e.responseEnd >= since)
    .map((e) => `${/[^/]+$/.exec(e.name)[0]}: sent at ${Math.round(e.startTime - since)} ms,`
      + ` server ${Math.round(e.responseStart - e.requestStart)} ms, download ${Math.round(e.responseEnd - e.responseStart)} ms,`
      + ` ${(e.encodedBodySize / 1e6).toFixed(2)} MB on the wire, ${(e.decodedBodySize / 1e6).toFixed(2)} MB decoded`), since);
}

async function setLayers(page, names, checked) {
  await page.evaluate(({ names, checked }) => {
    for (const name of names) {
      const box = document.querySelector(`input[data-layer="${name}"]`);
      if (box && box.checked !== checked) box.click();
    }
  }, { names, checked });
}

// Bytes of the replies to /rpc calls, per operation: on the wire and after
// decoding.
async function replyBytes(page) {
  return page.evaluate(() => {
    const byOperation = {};
    for (const entry of performance.getEntriesByType('resource')) {
      const match = /\/rpc\/[^/]+\/([^/?]+)/.exec(entry.name);
      if (!match) continue;
      const sum = (byOperation[match[1]] ??= { calls: 0, wire: 0, decoded: 0 });
      sum.calls += 1;
      sum.wire += entry.encodedBodySize;
      sum.decoded += entry.decodedBodySize;
    }
    return byOperation;
  });
}

async function main() {
  const url = await startBenchServer();
  const upload = buildModel(url);
  console.log(`upload of the large model (feactl demo --size large): ${ms(upload)}`);

  const browser = await chromium.launchPersistentContext(join(work, 'chromium-profile'), {
    executablePath: '/usr/bin/chromium',
    viewport: { width: 1280, height: 800 },
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
  try {
    const page = await browser.newPage();
    const start = Date.now();
    await page.goto(url);
    await page.waitForFunction(() => window.feaViewer?.layers?.areas, null, { timeout: 300_000, polling: 20 });
    const areas = Date.now() - start;
    await page.waitForFunction(() => document.body.dataset.state === 'ready', null, { timeout: 300_000, polling: 20 });
    const ready = Date.now() - start;
    console.log(`page: areas drawn after ${ms(areas)}, ready after ${ms(ready)}`);
    const stats = await page.evaluate(() => JSON.parse(JSON.stringify(window.feaViewer.stats)));
    console.log(`drawn: ${JSON.stringify(stats)}`);
    console.log(`labels on screen: ${await page.$$eval('#labels .label', (n) => n.filter((e) => e.style.display !== 'none').length)}`);

    // The first switch reads the load case's results: timed as a user makes
    // it, a moment after the page is ready.
    await page.waitForTimeout(Math.max(0, ready + FIRST_SWITCH_PAUSE_MS - (Date.now() - start)));
    const switchedAt = await page.evaluate(() => performance.now());
    const first = await timeDiagram(page, '#loadcase', '2', { loadcase: 2, component: 'Vz' });
    console.log(`first switch to load case 2, ${FIRST_SWITCH_PAUSE_MS / 1000} s after ready: page's work ${ms(first.work)}, with the frame ${ms(first.total)}`);
    for (const line of await requestTimes(page, switchedAt)) console.log(`  ${line}`);
    const shot = async (name) => page.screenshot({ path: join(out, `${name}.png`) });
    await page.selectOption('#view', { label: 'overview' });
    await shot('large-overview');
    await page.selectOption('#view', { label: 'opening' });
    await shot('large-opening');

    const loadcase = [];
    const component = [];
    for (let i = 0; i < runs; ++i) {
      loadcase.push(await timeDiagram(page, '#loadcase', '1', { loadcase: 1, component: 'Vz' }));
      loadcase.push(await timeDiagram(page, '#loadcase', '2', { loadcase: 2, component: 'Vz' }));
      component.push(await timeDiagram(page, '#component', 'My', { loadcase: 2, component: 'My' }));
      component.push(await timeDiagram(page, '#component', 'Vz', { loadcase: 2, component: 'Vz' }));
    }
    const summary = (times) => `median ${ms(median(times.map((t) => t.work)))} + frame = ${ms(median(times.map((t) => t.total)))}`
      + ` (best ${ms(Math.min(...times.map((t) => t.total)))})`;
    console.log(`switch load case, page's work + frame: ${summary(loadcase)}`);
    console.log(`switch component, page's work + frame: ${summary(component)}`);

    const layers = await page.$$eval('input[data-layer]', (boxes) => boxes.map((b) => b.dataset.layer));
    const toggles = [];
    for (const layer of layers) {
      const times = [];
      for (let i = 0; i < runs; ++i) times.push(await timeToggle(page, layer));
      toggles.push(`${layer} ${ms(median(times.map((t) => t.work)))} / ${ms(median(times.map((t) => t.total)))}`);
    }
    console.log(`toggle a layer, page's work / with the frame (median of ${runs}): ${toggles.join(', ')}`);

    await setLayers(page, layers, true);
    await page.evaluate(() => window.feaViewer.scene.fit());
    const orbit = { all: [], withoutDiagrams: [] };
    for (let i = 0; i < runs; ++i) {
      orbit.all.push(await orbitFrame(page));
      await setLayers(page, ['diagrams', 'labels'], false);
      orbit.withoutDiagrams.push(await orbitFrame(page));
      await setLayers(page, ['diagrams', 'labels'], true);
    }
    const all = median(orbit.all);
    const bare = median(orbit.withoutDiagrams);
    console.log(`orbit frame: every layer on ${all.toFixed(1)} ms, without diagrams ${bare.toFixed(1)} ms, ratio ${(all / bare).toFixed(2)}`);

    await page.selectOption('#component', 'My');
    await page.waitForFunction(() => window.feaViewer.stats.diagram?.component === 'My' && document.body.dataset.state === 'ready');
    await page.selectOption('#view', { label: 'elevation' });
    await shot('large-elevation');
    await page.selectOption('#view', { label: 'overview' });
    await shot('large-overview-moments');

    const bytes = await replyBytes(page);
    for (const [operation, b] of Object.entries(bytes))
      console.log(`bytes ${operation}: ${b.calls} call(s), ${(b.wire / 1e6).toFixed(2)} MB on the wire, ${(b.decoded / 1e6).toFixed(2)} MB decoded`);
    console.log(`screenshots in ${out}`);
  } finally {
    await browser.close();
  }
}

try {
  mkdirSync(out, { recursive: true });
  await main();
} finally {
  if (server && server.exitCode === null) server.kill('SIGTERM');
  rmSync(work, { recursive: true, force: true });
}
