// The page's decisions that need no browser: which labels fit on screen, the
// short names of the project list, what the deformed shape draws, and which
// load cases' results are read, kept, adopted or aborted.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { placeLabels } from '../../platform/app/web/label_placement.js';
import { shortProjectNames } from '../../platform/app/web/project_names.js';
import { DeformedLayer } from '../../platform/app/web/deformed_layer.js';
import { LoadcaseResults, nearestLoadcases } from '../../platform/app/web/loadcase_results.js';

const label = (x, y, priority, always = false) => ({ x, y, width: 40, height: 20, priority, always });

test('labels: the extremes always, the rest by importance where they cover nothing', () => {
  const cases = [
    ['apart, all shown', [label(50, 50, 1), label(150, 50, 2)], [1, 0]],
    ['overlapping, the larger wins', [label(50, 50, 1), label(60, 55, 2)], [1]],
    ['an extreme beats a larger value', [label(50, 50, 9), label(60, 55, 1, true)], [1]],
    ['extremes show even on each other', [label(50, 50, 1, true), label(52, 50, 2, true)], [1, 0]],
    ['touching boxes leave a gap', [label(50, 50, 2), label(90, 50, 1)], [0]],
    ['off screen, never', [label(-5, 50, 3, true), label(50, 900, 3)], []],
    ['neighbours in another grid cell still collide', [label(62, 50, 2), label(66, 50, 1)], [0]],
  ];
  for (const [name, items, shown] of cases) assert.deepEqual(placeLabels(items, 800, 600), shown, name);
});

test('labels: a crowd thins to boxes that do not overlap', () => {
  const items = Array.from({ length: 400 }, (_, i) => label((i * 37) % 800, (i * 53) % 600, i));
  const shown = placeLabels(items, 800, 600).map((i) => items[i]);
  assert.ok(shown.length > 20 && shown.length < items.length, `${shown.length} shown`);
  for (const a of shown) for (const b of shown)
    if (a !== b) assert.ok(Math.abs(a.x - b.x) >= 42 || Math.abs(a.y - b.y) >= 22, 'two labels overlap');
});

test('project names: relative to the folder all files share', () => {
  const cases = [
    ['one file', ['/srv/fea/projects/large.db'], ['large.db']],
    ['same folder', ['/srv/fea/projects/a.db', '/srv/fea/projects/b.db'], ['a.db', 'b.db']],
    ['subfolders', ['/srv/fea/projects/floor/a.db', '/srv/fea/projects/b.db'], ['floor/a.db', 'b.db']],
    ['folders that only start alike', ['/srv/p1/a.db', '/srv/p10/a.db'], ['p1/a.db', 'p10/a.db']],
    ['Windows paths', ['C:\\fea\\a.db', 'C:\\fea\\b.db'], ['a.db', 'b.db']],
    ['bare names', ['a.db', 'b.db'], ['a.db', 'b.db']],
    ['none', [], []],
  ];
  for (const [name, paths, names] of cases) assert.deepEqual(shortProjectNames(paths), names, name);
});

test('deformed shape: one layer across load cases, only edges whose nodes both moved', () => {
  // A square of four nodes and its four edges.
  const mesh = {
    numbers: new Map([[10, 0], [11, 1], [12, 2], [13, 3]]),
    positions: Float64Array.from([0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0]),
    edges: Int32Array.from([0, 1, 1, 2, 2, 3, 3, 0]),
  };
  const moved = (byNode) => ({
    numbers: new Map(Object.keys(byNode).map((node, i) => [Number(node), i])),
    displacements: Float64Array.from(Object.values(byNode).flat()),
  });
  const layer = new DeformedLayer(mesh, 2);
  const cases = [
    ['every node moved', { 10: [0, 0, 1], 11: [0, 0, 2], 12: [0, 0, 3], 13: [0, 0, 4] }, [0, 1, 1, 2, 2, 3, 3, 0], 4],
    ['node 10 without a result: its edges left out, its displacement none',
      { 11: [0, 0, 2], 12: [0, 0, 3], 13: [0, 0, 4] }, [1, 2, 2, 3], 4],
    ['every node again: every edge again', { 12: [0, 0, -1], 10: [0, 0, 1], 11: [0, 0, 2], 13: [0, 0, 4] },
      [0, 1, 1, 2, 2, 3, 3, 0], 4],
  ];
  for (const [name, byNode, edges, largest] of cases) {
    layer.show(moved(byNode), 1);
    const { index, drawRange, attributes } = layer.geometry;
    assert.deepEqual(Array.from(index.array.subarray(0, drawRange.count)), edges, name);
    assert.equal(layer.stats.segments, edges.length / 2, name);
    assert.equal(layer.stats.largest, largest, name);
    assert.equal(layer.stats.scale, 0.15 * 2 / largest, name);
    const z = [10, 11, 12, 13].map((node) => byNode[node]?.[2] ?? 0);
    assert.deepEqual(Array.from(attributes.displacement.array.filter((_, i) => i % 3 === 2)), z, name);
  }
});

// Reads that end when the test says so: `reads` holds each one sent, with
// its signal, its progress callback and `finish(bytes)`.
function heldReads() {
  const reads = [];
  const read = (loadcase, signal, track) => new Promise((resolve, reject) => {
    const progress = track();
    signal.addEventListener('abort', () => reject(new DOMException('aborted', 'AbortError')));
    reads.push({ loadcase, signal, progress, finish: (bytes = 1) => { progress(bytes, 0); resolve(`results of ${loadcase}`); } });
  });
  return { reads, read };
}
const listener = () => ({ heard: [], track() { return (bytes) => this.heard.push(bytes); } });
const settled = () => new Promise((resolve) => setImmediate(resolve));

test('load case results: nearest first, below before above', () => {
  const cases = [
    ['middle', [1, 2, 3, 4, 5], 3, [4, 2, 5, 1]],
    ['first', [7, 8, 9], 7, [8, 9]],
    ['last', [7, 8, 9], 9, [8, 7]],
    ['only one', [7], 7, []],
    ['chosen not listed', [7, 8], 1, [7, 8]],
  ];
  for (const [name, list, chosen, order] of cases) assert.deepEqual(nearestLoadcases(list, chosen), order, name);
});

test('load case results: a read ahead is adopted by the choice it guessed, not sent twice', async () => {
  const { reads, read } = heldReads();
  const results = new LoadcaseResults(read);
  const ahead = results.readAhead([2, 3]);
  assert.equal(await results.readAhead([3]), false, 'one read ahead at a time');
  reads[0].progress(5, 0);
  const transfer = listener();
  const chosen = results.get(2, new AbortController().signal, transfer);
  reads[0].finish(8);
  assert.equal(await chosen, 'results of 2');
  assert.equal(await ahead, true);
  assert.deepEqual(reads.map((r) => r.loadcase), [2]);
  assert.deepEqual(transfer.heard, [5, 8], 'the bytes so far, then the rest');
  assert.equal(await results.get(2, new AbortController().signal, listener()), 'results of 2');
  assert.equal(reads.length, 1, 'kept');
});

test('load case results: the user first, latest choice wins, a closed project keeps nothing', async () => {
  const { reads, read } = heldReads();
  const results = new LoadcaseResults(read);

  // A choice of another load case aborts the read ahead and goes alone.
  const ahead = results.readAhead([3]);
  const two = new AbortController();
  const chosen = results.get(2, two.signal, listener());
  assert.equal(reads[0].signal.aborted, true, 'the read ahead of 3 aborted');
  assert.equal(await ahead, false);
  assert.equal(await results.readAhead([3]), false, 'nothing read ahead while the user waits');

  // Chosen away from: its read is aborted and forgotten, read again later.
  two.abort();
  await assert.rejects(chosen, { name: 'AbortError' });
  assert.equal(reads[1].signal.aborted, true);
  assert.equal(results.has(2), false);
  const again = results.get(2, new AbortController().signal, listener());
  reads[2].finish();
  assert.equal(await again, 'results of 2');

  // Another project: the read ahead in flight is aborted, its late reply
  // kept nowhere, and nothing more is read.
  const late = results.readAhead([3]);
  results.close();
  assert.equal(reads[3].signal.aborted, true);
  reads[3].finish();
  await late;
  assert.equal(results.has(2) || results.has(3), false);
  assert.equal(await results.readAhead([4]), false);
  assert.equal(reads.length, 4);
});

test('load case results: reading ahead stops at the budget of bytes kept, a failed read is tried again', async () => {
  const { reads, read } = heldReads();
  const results = new LoadcaseResults(read, 100);
  const first = results.readAhead([1, 2, 3]);
  reads[0].finish(60);
  assert.equal(await first, true);
  const second = results.readAhead([1, 2, 3]);
  reads[1].finish(60);
  assert.equal(await second, true);
  assert.equal(await results.readAhead([1, 2, 3]), false, '120 bytes kept of 100');
  assert.equal(reads.length, 2);

  let failures = 0;
  const failing = new LoadcaseResults(() => Promise.reject(new Error(`no such table (${++failures})`)));
  assert.equal(await failing.readAhead([1]), false);
  await settled();
  await assert.rejects(failing.get(1, new AbortController().signal, listener()), /no such table \(2\)/);
  await settled();
  await assert.rejects(failing.get(1, new AbortController().signal, listener()), /no such table \(3\)/);
  assert.equal(await failing.readAhead([2]), false, 'reads ahead again after a failed choice');
  assert.equal(failures, 4);
});
