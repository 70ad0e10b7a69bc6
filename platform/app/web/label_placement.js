// Which labels fit on screen: the ones that must show (the extremes of the
// whole model) first, then the rest by importance, each only where it does
// not cover a label placed before it. A grid of screen cells holds the placed
// boxes, so a label is tested against its neighbours only.

const CELL = 64;  // px; about one label wide

// `items`: { x, y, width, height, always, priority }, the box centred on
// (x, y) in pixels. Resolves to the indices of the labels to show.
export function placeLabels(items, viewWidth, viewHeight) {
  const order = items.map((_, i) => i)
    .filter((i) => onScreen(items[i], viewWidth, viewHeight))
    .sort((a, b) => (items[b].always - items[a].always) || (items[b].priority - items[a].priority));
  const cells = new Map();
  const placed = [];
  for (const i of order) {
    const box = boxOf(items[i]);
    if (!items[i].always && collides(cells, box)) continue;
    placed.push(i);
    forEachCell(box, (key) => {
      const boxes = cells.get(key);
      if (boxes) boxes.push(box);
      else cells.set(key, [box]);
    });
  }
  return placed;
}

function onScreen(item, width, height) {
  return item.x >= 0 && item.x <= width && item.y >= 0 && item.y <= height;
}

// A pixel of air between labels keeps neighbours readable.
function boxOf({ x, y, width, height }) {
  return { left: x - width / 2 - 1, right: x + width / 2 + 1, top: y - height / 2 - 1, bottom: y + height / 2 + 1 };
}

function forEachCell(box, visit) {
  for (let cx = Math.floor(box.left / CELL); cx <= Math.floor(box.right / CELL); ++cx)
    for (let cy = Math.floor(box.top / CELL); cy <= Math.floor(box.bottom / CELL); ++cy) visit(`${cx},${cy}`);
}

function collides(cells, box) {
  let hit = false;
  forEachCell(box, (key) => {
    if (hit) return;
    for (const other of cells.get(key) ?? []) {
      if (box.left < other.right && other.left < box.right && box.top < other.bottom && other.top < box.bottom) {
        hit = true;
        return;
      }
    }
  });
  return hit;
}
