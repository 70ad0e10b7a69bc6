// The page's decisions that need no browser: which labels fit on screen, and
// the short names of the project list.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { placeLabels } from '../../platform/app/web/label_placement.js';
import { shortProjectNames } from '../../platform/app/web/project_names.js';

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
