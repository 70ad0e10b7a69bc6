// Not a test: measures how the page copes with one large area (316 x 316
// quads, about 100,000), against a running fea-server, and prints the times.
//
//   node large_area.mjs URL [TOKEN]
//
// The time to the first picture and the time of one frame while orbiting are
// what an engineer feels; Chromium here renders in software, so a real GPU
// draws faster.

import { chromium } from 'playwright-core';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const [url, token = ''] = process.argv.slice(2);
const side = 316;
const headers = { 'Content-Type': 'application/json', ...(token ? { Authorization: `Bearer ${token}` } : {}) };

async function call(service, operation, request) {
  const response = await fetch(`${url}/rpc/${service}/${operation}`,
    { method: 'POST', headers, body: JSON.stringify(request), signal: AbortSignal.timeout(120_000) });
  if (!response.ok) throw new Error(`${operation}: ${response.status} ${await response.text()}`);
  return response.json();
}

const { instance_id: project } = await call('tessarin.model.fea.ProjectManager_Service', 'open', { filename: 'large.db' });
const node = (i, j) => 1 + i + (side + 1) * j;
const nodes = [];
for (let j = 0; j <= side; ++j) for (let i = 0; i <= side; ++i) nodes.push({ number: node(i, j), position: { x: i * 0.1, y: j * 0.1, z: 0 } });
const quads = [];
for (let j = 0; j < side; ++j) for (let i = 0; i < side; ++i)
  quads.push({ number: quads.length + 1, node0: node(i, j), node1: node(i + 1, j), node2: node(i + 1, j + 1), node3: node(i, j + 1), structural_area: 1 });
await call(project, 'add_object', { entities: [{ spt: null, sln: null, sar: [{ thickness: 0.3, loops: [], surface: null }], guid: 'large', type: 2, no: 1, properties: [] }] });
await call(project, 'add_finite_elements', { nodes, quads, beams: [] });

const profile = mkdtempSync(join(tmpdir(), 'large-area-'));
const browser = await chromium.launchPersistentContext(profile, {
  executablePath: '/usr/bin/chromium',
  viewport: { width: 1280, height: 800 },
  args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync'],
});
try {
  const page = await browser.newPage();
  await page.addInitScript((t) => { if (t) sessionStorage.setItem('fea-server-token', t); }, token);
  const start = Date.now();
  await page.goto(url);
  await page.waitForFunction((p) => window.feaViewer?.project === p && document.body.dataset.state === 'ready',
    project, { timeout: 180_000 });
  const loaded = Date.now() - start;
  const frame = await page.evaluate(() => {
    const { scene } = window.feaViewer;
    const t0 = performance.now();
    for (let i = 0; i < 10; ++i) {
      scene.camera.position.applyAxisAngle({ x: 0, y: 0, z: 1, isVector3: true }, 0.05);
      scene.render();
    }
    scene.renderer.getContext().finish();
    return (performance.now() - t0) / 10;
  });
  const stats = await page.evaluate(() => window.feaViewer.stats.areas);
  console.log(`${stats.triangles} triangles: loaded and drawn in ${loaded} ms, ${frame.toFixed(1)} ms a frame`);
  await page.screenshot({ path: join(tmpdir(), 'large-area.png') });
} finally {
  await browser.close();
  rmSync(profile, { recursive: true, force: true });
}
